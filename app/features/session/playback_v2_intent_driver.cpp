/*
 * Adapts the registry playback driver to the interface that the intent bridge steers. The factory
 * accepts one concrete controller type and builds an adapter, which binds the controller as a
 * player, creates the driver over that binding and forwards the bridge's commands to it. Binding
 * and driver sit in one shared block, so a disposal still in progress can hold them after the
 * adapter has let go.
 */
#include "app/features/session/playback_v2_intent_driver.h"

#include "app/features/session/session_v2_playback_driver.h"

#include "domain/features/media/media_server_playback_gateway.h"
#include "domain/models/playback/video_track.h"
#include "video_player/controller/zavro_video_player_controller_impl.h"

#include "core/async/task_set.h"

namespace zavro {

namespace {

/// The player binding and the driver; they stay together until the driver's disposal has run,
/// which may be after the bridge let go of its driver.
struct V2Parts
{
    explicit V2Parts(ZavroVideoPlayerControllerImpl &controller) : player(controller) {}
    ControllerPlaybackV2Player player;
    // Declared after `player` because members are destroyed in reverse order: the driver goes
    // first, while the binding it was built over still exists.
    std::unique_ptr<PlaybackV2Driver> driver;
};

// Takes the pointer by value so that the coroutine frame owns a share of the parts; a reference
// could dangle once the adapter is destroyed while the disposal is suspended.
QCoro::Task<> finishDisposal(std::shared_ptr<V2Parts> parts)
{
    co_await parts->driver->dispose();
}

// Turns a task with a result into the plain task the interface returns. The inner task is moved
// into this frame and lives until it has finished.
QCoro::Task<> ignoreResult(QCoro::Task<Result<void>> task)
{
    // The driver has shown a refused track change as the player's failure already.
    co_await std::move(task);
}

class PlaybackV2IntentDriver final : public PlaybackIntentDriver
{
public:
    PlaybackV2IntentDriver(ZavroVideoPlayerControllerImpl &controller,
                           MediaServerPlaybackGateway &gateway, PlaybackIntentDriverHooks hooks)
        : m_parts(std::make_shared<V2Parts>(controller))
    {
        PlaybackV2DriverOptions options;
        options.continuationResolver = std::move(hooks.continuationResolver);
        options.onContinuationReady = std::move(hooks.onContinuationReady);
        // An empty hook leaves the option unset; wrapping it anyway would give the driver a
        // callback that throws when called.
        if (hooks.onGapChanged) {
            options.onGapChanged = [changed = std::move(hooks.onGapChanged)](
                                       const std::optional<ChainContinuation> &gap) {
                changed(gap);
            };
        }
        // The driver is built over `m_parts->player`, so the block must exist first; being on the
        // heap, the binding keeps its address.
        m_parts->driver =
            std::make_unique<PlaybackV2Driver>(m_parts->player, gateway, std::move(options));
    }
    ~PlaybackV2IntentDriver() override { dispose(); }

    void reportFailure(const Failure &failure) override { m_parts->driver->reportFailure(failure); }
    QCoro::Task<> showLiveEdge() override { return m_parts->driver->showLiveEdge(); }
    QCoro::Task<> updateTrack(VideoTrack track) override
    {
        return ignoreResult(m_parts->driver->updateTrack(std::move(track)));
    }
    QCoro::Task<> load(bool autoplay, VideoInfo video,
                       std::optional<std::chrono::microseconds> seekDuration,
                       bool seekToEnd) override
    {
        return m_parts->driver->load(autoplay, std::move(video), std::nullopt, seekDuration,
                                     seekToEnd);
    }
    QCoro::Task<> seekForReview(std::chrono::microseconds target) override
    {
        // The cast drops the part below a millisecond: 1234567 µs becomes 1234 ms.
        return m_parts->driver->seekForReview(
            std::chrono::duration_cast<std::chrono::milliseconds>(target));
    }
    QCoro::Task<> play() override { return m_parts->driver->play(); }
    QCoro::Task<> pause() override { return m_parts->driver->pause(); }
    void dispose() override
    {
        // The destructor calls this too, so the flag keeps an explicit disposal followed by
        // destruction from disposing the driver twice.
        if (m_disposing)
            return;
        m_disposing = true;
        m_tasks.start(finishDisposal(m_parts));
    }

private:
    std::shared_ptr<V2Parts> m_parts;
    bool m_disposing = false;
    TaskSet m_tasks;
};

} // namespace

PlaybackIntentDriverFactory playbackV2IntentDrivers()
{
    return [](ZavroVideoPlayerController &controller, MediaServerPlaybackGateway &gateway,
              PlaybackIntentDriverHooks hooks) -> std::shared_ptr<PlaybackIntentDriver> {
        auto *player = dynamic_cast<ZavroVideoPlayerControllerImpl *>(&controller);
        // Another controller type gives a null driver, which the caller has to check for.
        if (!player)
            return nullptr;
        return std::make_shared<PlaybackV2IntentDriver>(*player, gateway, std::move(hooks));
    };
}

} // namespace zavro
