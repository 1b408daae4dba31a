#pragma once

#include "core/result/failure.h"

#include <chrono>
#include <optional>

namespace zavro {

/// The bounded back-off of automatic reconnects: 2, 5, 10 and 20 s, then manual retry only.
class PlaybackReconnectPolicy
{
public:
    static constexpr int maxAttempts = 4;

    /// Counts one more attempt and gives its delay for a retryable failure while attempts are
    /// left; none otherwise, and the count stays. Retryable: a network failure, and a live stream
    /// given up on for a time-out or because no source was reachable.
    std::optional<std::chrono::milliseconds> nextDelay(const Failure &failure);
    void reset() { m_attempts = 0; }
    int attempts() const { return m_attempts; }

    static bool isRetryable(const Failure &failure);

private:
    int m_attempts = 0;
};

} // namespace zavro
