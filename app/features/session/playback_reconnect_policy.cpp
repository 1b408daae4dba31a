/*
 * Decides whether a failure earns an automatic reconnect and how long to wait first, with the
 * attempt count as the only state kept between calls.
 */
#include "app/features/session/playback_reconnect_policy.h"

#include <array>

namespace zavro {

bool PlaybackReconnectPolicy::isRetryable(const Failure &failure)
{
    if (failure.kind() == FailureKind::Network)
        return true;
    if (const auto *live = failure.detailsAs<LiveStreamUnavailableDetails>();
        live && failure.kind() == FailureKind::LiveStreamUnavailable) {
        return live->reason == LiveStreamUnavailableReason::Timeout ||
               live->reason == LiveStreamUnavailableReason::NoReachableSource;
    }
    return false;
}

std::optional<std::chrono::milliseconds> PlaybackReconnectPolicy::nextDelay(const Failure &failure)
{
    using namespace std::chrono_literals;
    static constexpr std::array<std::chrono::milliseconds, maxAttempts> delays{2s, 5s, 10s, 20s};
    if (!isRetryable(failure) || m_attempts >= maxAttempts)
        return std::nullopt;
    // The check above keeps the index within 0 to 3: the first call gives 2 s, the fourth 20 s,
    // and a fifth gives none until `reset()`.
    return delays[std::size_t(m_attempts++)];
}

} // namespace zavro
