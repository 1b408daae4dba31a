/*
 * Decides by the longer side whether a video may play, and consults the device only when that side
 * reaches the 8K limit. The first such video creates a shared outcome and starts the device check
 * in the task set; later ones wait on the same outcome, which is kept for the policy's life.
 * installPlaybackGate hands this decision to the player library.
 */
#include "app/shared/settings/eight_k_playback_policy.h"

#include "core/async/shared_outcome.h"
#include "core/locator/service_locator.h"
#include "video_player/video_player_library.h"

#include <algorithm>
#include <cmath>

namespace zavro {

EightKPlaybackPolicy::EightKPlaybackPolicy(DeviceCheck deviceCheck)
    : m_deviceCheck(std::move(deviceCheck))
{}

EightKPlaybackPolicy::~EightKPlaybackPolicy() = default;

EightKPlaybackPolicy::DeviceCheck EightKPlaybackPolicy::desktopDeviceCheck()
{
    return []() -> QCoro::Task<bool> { co_return false; };
}

QCoro::Task<std::optional<Failure>> EightKPlaybackPolicy::check(VideoInfo video)
{
    // Portrait video counts too: 4320 × 7680 gives 7680 and is checked, while 3840 × 2160 gives
    // 3840 and plays at once.
    const double longer = std::max(video.size.width, video.size.height);
    // NaN compares false: a size that is not a number is not 8K.
    if (!(std::isfinite(longer) && longer >= eightKLongerSide))
        co_return std::optional<Failure>{};
    auto outcome = m_deviceCannotPlay;
    if (!outcome) {
        outcome = std::make_shared<SharedOutcome<bool>>();
        // Stored before the check starts, so a second video that arrives while the check is
        // suspended waits on this outcome and starts no other.
        m_deviceCannotPlay = outcome;
        m_tasks.start(runDeviceCheck(m_deviceCheck, outcome));
    }
    bool cannotPlay = true;
    try {
        cannotPlay = co_await SharedOutcome<bool>::wait(outcome);
    } catch (...) {
        // A failing check never lets an 8K video through.
        cannotPlay = true;
    }
    if (cannotPlay)
        co_return std::optional<Failure>{Failure::unsupportedVideoResolution()};
    co_return std::optional<Failure>{};
}

PlaybackGate EightKPlaybackPolicy::gate()
{
    // shared_from_this needs a policy already owned by a shared_ptr.
    return [self = shared_from_this()](VideoInfo video) { return self->check(std::move(video)); };
}

QCoro::Task<> EightKPlaybackPolicy::runDeviceCheck(DeviceCheck deviceCheck,
                                                   std::shared_ptr<SharedOutcome<bool>> outcome)
{
    try {
        if (!deviceCheck)
            throw std::runtime_error("no device check");
        auto checking = deviceCheck();
        outcome->complete(co_await checking);
    } catch (...) {
        // An exception, a missing check included, must reach the outcome, or the waiting videos
        // would never resume.
        outcome->fail(std::current_exception());
    }
}

void installPlaybackGate(ServiceLocator &locator)
{
    locator.registerSingleton(
        std::make_shared<EightKPlaybackPolicy>(EightKPlaybackPolicy::desktopDeviceCheck()));
    locator.get<VideoPlayerLibrary>()->setPlaybackGate(locator.get<EightKPlaybackPolicy>()->gate());
}

} // namespace zavro
