#pragma once

#include "app/features/session/session_kinds.h"
#include "app/features/session/view/session_player_failure_screen.h"
#include "app/shared/l10n/view_localizations.h"
#include "playback/recording_chains.h"
#include "video_player/loader/hls_availability_probe.h"

#include "core/async/task_set.h"
#include "core/stream/stream.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <QCoro/QCoroTask>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AppLocalizations;
class LocalDownloadsRepository;
class SessionPageBloc;
class ZavroVideoPlayerController;

/// What the session media player shows over its video: the player, the no-source content (with
/// whether the session still waits for any video) or the failure content with its icon, text
/// and actions, the reconnect state and the stream-preparation overlay. Owned by the workspace
/// page with the session page and player it follows. Main thread.
class SessionMediaPlayerController : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the workspace page with its session page")
    Q_PROPERTY(zavro::session_kinds::PlayerContent content READ content NOTIFY changed)
    Q_PROPERTY(bool waitingForVideo READ waitingForVideo NOTIFY changed)
    /// "cloud_off", "wifi_off", "videocam_off", "hourglass_disabled", "lock" or "error".
    Q_PROPERTY(QString failureIcon READ failureIcon NOTIFY changed)
    Q_PROPERTY(QString failureText READ failureText NOTIFY changed)
    Q_PROPERTY(bool failureDetails READ failureDetails NOTIFY changed)
    Q_PROPERTY(bool reconnecting READ reconnecting NOTIFY changed)
    Q_PROPERTY(bool preparingStream READ preparingStream NOTIFY changed)
    /// The whole seconds of the recording gap the player is inside now; 0 outside any gap. It
    /// has its own signal: it follows the player's position.
    Q_PROPERTY(int gapSeconds READ gapSeconds NOTIFY gapChanged)
public:
    /// `probes`: the player's stream-availability probe (the controller's `probeStream`);
    /// `downloads` (optional) tells whether a video only the box serves is on this device.
    SessionMediaPlayerController(SessionPageBloc &bloc, ZavroVideoPlayerController &player,
                                 Stream<std::optional<ProbeProgress>> probes,
                                 std::shared_ptr<LocalDownloadsRepository> downloads = {},
                                 QObject *parent = nullptr);
    ~SessionMediaPlayerController() override;

    PlayerContent content() const;
    bool waitingForVideo() const;
    QString failureIcon() const;
    QString failureText() const;
    bool failureDetails() const
    {
        return m_content == PlayerFailureMemory::Content::Failure && screen().detailsButton &&
               m_memory.shownFailure();
    }
    bool reconnecting() const { return m_reconnecting; }
    bool preparingStream() const { return m_preparing; }
    int gapSeconds() const { return m_gapSeconds; }
    const std::optional<Failure> &shownFailure() const { return m_memory.shownFailure(); }

    /// The user's reconnect: the page retries the selected video now.
    Q_INVOKABLE void reconnect();

Q_SIGNALS:
    void changed();
    void gapChanged();

private:
    void onValue();
    /// Starts the look for a local copy when a network failure hits a video only the box serves;
    /// each video is looked up once while it stays selected.
    void checkLocalCopy();
    void updateGap();
    QCoro::Task<> lookUpLocalCopy(std::string mediaId, std::optional<std::string> recordingId);
    PlayerFailureScreen screen() const;
    const AppLocalizations &localizations() const;

    QPointer<SessionPageBloc> m_bloc;
    ZavroVideoPlayerController &m_player;
    PlayerFailureMemory m_memory;
    PlayerFailureMemory::Content m_content = PlayerFailureMemory::Content::Player;
    bool m_reconnecting = false;
    bool m_preparing = false;
    std::shared_ptr<LocalDownloadsRepository> m_downloads;
    int m_gapSeconds = 0;
    std::chrono::milliseconds m_position{0};
    /// The registry driver's gaps; none on the first playback path, which reads the selected
    /// video's own gap against the position instead.
    std::optional<std::optional<ChainContinuation>> m_chainGap;
    Subscription m_positions;
    Subscription m_chainGaps;
    /// The video looked up last, and whether it is on this device (none while the look runs).
    std::optional<std::string> m_checkedMedia;
    std::optional<bool> m_hasLocalCopy;
    TaskSet m_tasks;
    ViewLocalizations m_l10n;
    Subscription m_values;
    Subscription m_states;
    Subscription m_reconnects;
    Subscription m_probes;
};

} // namespace zavro
