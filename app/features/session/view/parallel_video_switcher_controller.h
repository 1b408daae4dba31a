#pragma once

#include "app/features/session/view/parallel_video_switcher.h"
#include "app/shared/views/lists/named_rows_model.h"

#include "core/async/task_set.h"
#include "core/stream/stream.h"
#include "domain/models/session/video_preview_timeline.h"

#include <QByteArray>

#include <QObject>
#include <QPointer>
#include <QString>
#include <QVariantList>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class AppLifecycle;
class OnlineStateRepository;
class VideoPreviewFrameRepository;
class PlayerPositionCubit;
class SettingsRepo;
class SessionPageBloc;
class ZavroVideoPlayerController;

/// Where the camera tiles' preview frames come from: the engine's frame repository (one of the
/// row's own when none is given) and the app lifecycle that pauses them in the background.
struct ParallelVideoPreviews
{
    std::shared_ptr<VideoPreviewFrameRepository> frames;
    std::shared_ptr<const AppLifecycle> lifecycle;
};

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
    /// Rows of mediaId, name, label (why a tile is off, or empty), live, tappable, frame (the
    /// preview frame at the moment as a data URL, or empty) and thumbnail (the video's image
    /// address, or empty), keyed by video.
    Q_PROPERTY(zavro::NamedRowsModel *tiles READ tiles CONSTANT)
public:
    /// `online` and `settings` (both optional) dim the recorded cameras while the device is on
    /// mobile data and the settings forbid playback there; without them nothing is dimmed so.
    ParallelVideoSwitcherController(SessionPageBloc &bloc, PlayerPositionCubit &position,
                                    ZavroVideoPlayerController &player,
                                    OnlineStateRepository *online = nullptr,
                                    SettingsRepo *settings = nullptr,
                                    ParallelVideoPreviews previews = ParallelVideoPreviews{},
                                    QObject *parent = nullptr);
    ~ParallelVideoSwitcherController() override;

    bool shown() const { return !m_tiles.empty(); }
    /// Filled anew whenever the row changes.
    NamedRowsModel *tiles() const { return m_tileRows.get(); }
    const std::vector<ParallelVideoTile> &currentTiles() const { return m_tiles; }
    /// The preview frame a tile shows now; empty while none has arrived.
    QByteArray frameOf(const std::string &mediaId) const;
    /// Frames load only while the app is active, the controls show and the page is in media
    /// mode; the repository is paused otherwise.
    bool previewsPaused() const { return m_paused; }

    /// A tap on the tile of `mediaId`: a disabled or unknown tile does nothing.
    Q_INVOKABLE void tap(const QString &mediaId);

Q_SIGNALS:
    void changed();

private:
    void recompute();
    QVariantList tileRows() const;
    std::optional<ParallelVideoContext> context() const;
    void onSessionPageState();
    void syncPaused();
    /// Asks for each enabled tile's frame unless it has the frame of that index, generation and
    /// strip already.
    void loadFrames();
    QCoro::Task<> loadFrame(std::string mediaId, std::chrono::microseconds position,
                            VideoPreviewTimeline timeline, int generation);

    /// What a tile's frame was last asked for, and what came.
    struct TileFrame
    {
        std::int64_t index = -1;
        int generation = -1;
        std::optional<VideoPreviewTimeline> timeline;
        QByteArray bytes;
    };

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
    std::shared_ptr<VideoPreviewFrameRepository> m_frames;
    std::unique_ptr<NamedRowsModel> m_tileRows;
    std::map<std::string, TileFrame> m_tileFrames;
    int m_generation = 0;
    bool m_appActive = true;
    bool m_controlsVisible = true;
    bool m_mediaMode = true;
    bool m_paused = false;
    std::optional<std::string> m_lastSelectedMedia;
    Subscription m_lifecycle;
    Subscription m_controls;
    TaskSet m_tasks;
};

} // namespace zavro
