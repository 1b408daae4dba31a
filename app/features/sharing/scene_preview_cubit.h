#pragma once

#include "app/shared/settings/playback_architecture_selector.h"
#include "core/result/result.h"
#include "core/state/cubit.h"
#include "core/stream/stream.h"
#include "domain/features/sharing/share_scene_payload.h"
#include "domain/models/playback/video_track.h"

#include <QCoro/QCoroTask>
#include <QObject>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <chrono>
#include <coroutine>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>

namespace zavro {

class HlsModeProbe;
class MediaServer;
class MediaServerPlaybackGateway;
class OneShotTimer;
class PlaybackV2Driver;
class TimerSource;
class ZavroVideoPlayerControllerImpl;
class ControllerPlaybackV2Player;

/// What to do with the player at one position of a scene's window.
struct SceneEndReached
{
    bool operator==(const SceneEndReached &) const = default;
};
struct SceneSnapToStart
{
    bool operator==(const SceneSnapToStart &) const = default;
};
struct SceneContinuePlaying
{
    bool operator==(const SceneContinuePlaying &) const = default;
};
using SceneClampAction = std::variant<SceneEndReached, SceneSnapToStart, SceneContinuePlaying>;

/// The window of a shared scene inside its video.
struct SceneClamp
{
    std::chrono::milliseconds start{0};
    std::chrono::milliseconds duration{0};

    /// Start and length from a link's seconds, each rounded to whole milliseconds; a link whose
    /// length is negative (its end before its start) gets an empty window at the start.
    static SceneClamp fromSeconds(double startSeconds, double durationSeconds);
    std::chrono::milliseconds end() const { return start + duration; }
    /// At or after the end first, then before the start, else inside.
    SceneClampAction tickFor(std::chrono::milliseconds position) const;
    bool operator==(const SceneClamp &) const = default;
};

struct ScenePreviewLoading
{
    bool operator==(const ScenePreviewLoading &) const = default;
};
struct ScenePreviewCountdown
{
    std::chrono::milliseconds remaining{0};
    bool operator==(const ScenePreviewCountdown &) const = default;
};
struct ScenePreviewPlaying
{
    /// The player plays the live stream.
    bool live = false;
    bool operator==(const ScenePreviewPlaying &) const = default;
};
struct ScenePreviewCompleted
{
    bool operator==(const ScenePreviewCompleted &) const = default;
};
struct ScenePreviewFailed
{
    bool operator==(const ScenePreviewFailed &) const = default;
};
enum class ScenePreviewUnavailableReason { NotFound, Network };
struct ScenePreviewUnavailable
{
    ScenePreviewUnavailableReason reason = ScenePreviewUnavailableReason::NotFound;
    bool operator==(const ScenePreviewUnavailable &) const = default;
};
using ScenePreviewState =
    std::variant<ScenePreviewLoading, ScenePreviewCountdown, ScenePreviewPlaying,
                 ScenePreviewCompleted, ScenePreviewFailed, ScenePreviewUnavailable>;

/// The player of a shared scene that could not go into the inbox: asks the cloud for the video's
/// playlist, learns from the probe whether it still grows, plays only the scene's window through
/// the media server (counting down while a live stream has not reached it yet) and moves to the
/// finished recording when the live playlist ends. Owned by its page; main thread only.
class ScenePreviewCubit : public Cubit<ScenePreviewState>
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("created by the public scene preview page")
    /// In the order of the state's alternatives.
    Q_PROPERTY(zavro::ScenePreviewCubit::Phase phase READ phase NOTIFY stateChanged)
    Q_PROPERTY(QString countdownText READ countdownText NOTIFY stateChanged)
    /// The failure or unavailable text; empty in the other states.
    Q_PROPERTY(QString messageText READ messageText NOTIFY stateChanged)
    Q_PROPERTY(bool live READ live NOTIFY stateChanged)

public:
    static constexpr auto liveSettle = std::chrono::milliseconds{800};
    /// A live edge this close before the start plays at once.
    static constexpr auto countdownThreshold = std::chrono::seconds{2};
    static constexpr auto countdownTick = std::chrono::seconds{1};

    using PlaybackUrlFetch = std::function<QCoro::Task<Result<std::string>>(std::string videoId)>;

    struct Services
    {
        PlaybackUrlFetch playbackUrl;
        std::shared_ptr<HlsModeProbe> probe;
        /// Owned by the page; outlives the cubit.
        std::shared_ptr<ZavroVideoPlayerControllerImpl> player;
        std::shared_ptr<MediaServer> mediaServer;
        PlaybackArchitectureMode architecture = PlaybackArchitectureMode::Legacy;
        /// The registry road; none takes the media server's proxy.
        std::shared_ptr<MediaServerPlaybackGateway> gateway;
        /// The live settle wait and the countdown; Qt timers unless given.
        std::shared_ptr<TimerSource> timers;
    };

    ScenePreviewCubit(ShareScenePayload payload, Services services, QObject *parent = nullptr);
    ~ScenePreviewCubit() override;

    const SceneClamp &clamp() const { return m_clamp; }
    const ShareScenePayload &payload() const { return m_payload; }

    /// Runs the flow once; later calls do nothing.
    void start();
    /// Stops the countdown and the mode watch, disposes the registry driver; then the base close.
    /// Completes the driver's disposal in the background.
    void close() override;
    /// `close`, then the registry driver's disposal; the player may go once it has finished.
    QCoro::Task<> closeAndDispose();

    /// "mm:ss" of the remaining whole seconds, 0 to 5999 (99:59 and more read 99:59).
    enum class Phase { Loading, Countdown, Playing, Completed, Failed, Unavailable };
    Q_ENUM(Phase)

    static QString formatCountdown(std::chrono::milliseconds remaining);
    static QString unavailableText(ScenePreviewUnavailableReason reason);
    static QString failedText();

    Phase phase() const { return static_cast<Phase>(state().index()); }
    QString countdownText() const;
    QString messageText() const;
    bool live() const;

private:
    struct Wait;

    QCoro::Task<> run();
    QCoro::Task<> engage(bool live, std::string url);
    QCoro::Task<bool> loadLegacy(bool live, std::string url);
    QCoro::Task<bool> loadRegistry(bool live, std::string url);
    QCoro::Task<> afterLoad(bool live);
    QCoro::Task<> waitFor(std::chrono::milliseconds interval);
    void enterCountdown(std::chrono::milliseconds remaining);
    void tick();
    void stopCountdown();
    void onPosition(std::chrono::milliseconds position);
    void watchForFinished(std::string url);
    QCoro::Task<> swapToFinished(std::string url);
    bool stopped() const;
    static QCoro::Task<> disposeDriver(std::shared_ptr<PlaybackV2Driver> driver,
                                       std::shared_ptr<ControllerPlaybackV2Player> adapter,
                                       std::shared_ptr<ZavroVideoPlayerControllerImpl> player);

    ShareScenePayload m_payload;
    Services m_services;
    SceneClamp m_clamp;
    bool m_started = false;
    bool m_closing = false;
    std::unique_ptr<OneShotTimer> m_countdown;
    std::unique_ptr<OneShotTimer> m_waitTimer;
    std::coroutine_handle<> m_waiting;
    std::unique_ptr<ControllerPlaybackV2Player> m_v2Player;
    std::unique_ptr<PlaybackV2Driver> m_driver;
    std::optional<VideoTrack> m_track;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
};

} // namespace zavro
