#pragma once

#include "domain/models/download/download_records.h"

#include <QRandomGenerator>

#include <chrono>
#include <cstdint>
#include <functional>
#include <optional>

namespace zavro {

using DownloadClock = std::function<std::chrono::steady_clock::time_point()>;

/// Paces all segment downloads when a source throttles (HTTP 429 or 503): pauses them, halves
/// the workers, and gives one worker back after each run of successes. Sets no timers of its own;
/// the engine arms them from remainingPause. Main thread only.
class DownloadBackpressure
{
public:
    static constexpr int maxWorkers = 3;
    static constexpr int successesPerStep = 20;
    static constexpr std::chrono::seconds baseDelay{2};
    static constexpr std::chrono::seconds maxDelay{60};
    static constexpr std::chrono::seconds maxRetryAfter{600};

    /// `seed` only for tests; by default the generator is seeded from the system's.
    explicit DownloadBackpressure(DownloadClock clock = std::chrono::steady_clock::now,
                                  std::optional<std::uint32_t> seed = std::nullopt);

    BackpressureChange onThrottled(std::optional<std::chrono::milliseconds> retryAfter);
    BackpressureRecovery onSuccess();
    /// The end of a running pause; a pause that ran out is forgotten.
    std::optional<std::chrono::steady_clock::time_point> pausedUntil();
    std::chrono::microseconds remainingPause();
    int workerLimit() const { return m_workerLimit; }

private:
    std::chrono::microseconds retryAfterDelay(std::chrono::milliseconds retryAfter);
    void extendPause(std::chrono::microseconds delay);

    DownloadClock m_clock;
    QRandomGenerator m_random;
    int m_workerLimit = maxWorkers;
    std::optional<std::chrono::steady_clock::time_point> m_pausedUntil;
    int m_level = 0;
    int m_successStreak = 0;
    bool m_inEpisode = false;
};

/// Pauses requests to one source (the box or the cloud) with a growing delay while it is out,
/// until a real answer from it closes the outage. Main thread only.
class SourceOutageBackoff
{
public:
    static constexpr std::chrono::seconds baseDelay{2};
    static constexpr std::chrono::seconds maxDelay{60};

    explicit SourceOutageBackoff(DownloadClock clock = std::chrono::steady_clock::now,
                                 std::optional<std::uint32_t> seed = std::nullopt);

    SourceOutageChange onOutage();
    /// How long the closed outage lasted; none when none was open, or when the request was sent
    /// before the outage began and so proves nothing about the source now.
    std::optional<std::chrono::microseconds>
    onAnswer(std::optional<std::chrono::steady_clock::time_point> requestedAt);
    std::chrono::microseconds remainingPause();
    bool isPaused() { return remainingPause() > std::chrono::microseconds{0}; }
    std::optional<std::chrono::steady_clock::time_point> outageStartedAt() const
    {
        return m_outageStartedAt;
    }
    int outageAnswers() const { return m_outageAnswers; }

private:
    DownloadClock m_clock;
    QRandomGenerator m_random;
    std::optional<std::chrono::steady_clock::time_point> m_pausedUntil;
    std::optional<std::chrono::steady_clock::time_point> m_outageStartedAt;
    int m_level = 0;
    int m_outageAnswers = 0;
};

} // namespace zavro
