#pragma once

#include "app/features/session/view/parallel_video_switcher.h"

#include "core/stream/stream.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace zavro {

class OnlineStateRepository;
class PlayerPositionCubit;
class SettingsRepo;
class SessionPageBloc;
class ZavroVideoPlayerController;

/// The camera row above the session player's controls: one tile per other camera of the session
/// at the moment now playing, in 5-second steps of the position. Shown only in media mode with a
/// selected video and at least one other camera. Owned by the workspace page with the session
/// page it sends the switches to. Main thread.
class ParallelVideoSwitcherController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the workspace page with its session page")
    Q_PROPERTY(bool shown READ shown NOTIFY changed)
    /// Rows of mediaId, name, label (why a tile is off, or empty), live, enabled.
    Q_PROPERTY(QVariantList tiles READ tiles NOTIFY changed)
public:
    /// `online` and `settings` (both optional) dim the recorded cameras while the device is on
    /// mobile data and the settings forbid playback there; without them nothing is dimmed so.
    ParallelVideoSwitcherController(SessionPageBloc &bloc, PlayerPositionCubit &position,
                                    ZavroVideoPlayerController &player,
                                    OnlineStateRepository *online = nullptr,
                                    SettingsRepo *settings = nullptr, QObject *parent = nullptr);
    ~ParallelVideoSwitcherController() override;

    bool shown() const { return !m_tiles.empty(); }
    QVariantList tiles() const;
    const std::vector<ParallelVideoTile> &currentTiles() const { return m_tiles; }

    /// A tap on the tile of `mediaId`: a disabled or unknown tile does nothing.
    Q_INVOKABLE void tap(const QString &mediaId);

Q_SIGNALS:
    void changed();

private:
    void recompute();
    std::optional<ParallelVideoContext> context() const;

    QPointer<SessionPageBloc> m_bloc;
    PlayerPositionCubit &m_position;
    ZavroVideoPlayerController &m_player;
    std::int64_t m_bucket = 0;
    std::chrono::milliseconds m_takenPosition{0};
    std::vector<ParallelVideoTile> m_tiles;
    bool m_onMobileData = false;
    bool m_allowMobileData = true;
    Subscription m_states;
    Subscription m_values;
    Subscription m_online;
    Subscription m_settings;
};

} // namespace zavro
