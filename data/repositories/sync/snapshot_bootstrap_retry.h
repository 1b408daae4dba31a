#pragma once

#include "core/stream/stream.h"
#include "domain/features/sync/sync_state.h"

#include <array>
#include <chrono>
#include <functional>
#include <optional>
#include <string>

namespace zavro {

/// The back-off of an organisation's failed snapshot baseline installs: while it waits, the
/// organisation's cloud sync sends nothing, and the stall it publishes tells the app why. Main
/// thread only; one per cloud sync client.
class SnapshotBootstrapRetry
{
public:
    using Clock = std::function<std::chrono::system_clock::time_point()>;

    /// The waits after the first to the fifth failure; the last one repeats.
    static constexpr std::array<std::chrono::seconds, 5> delays = {
        std::chrono::seconds(30), std::chrono::seconds(120), std::chrono::seconds(600),
        std::chrono::seconds(1800), std::chrono::seconds(7200)};

    /// The system clock when `clock` is empty.
    explicit SnapshotBootstrapRetry(Clock clock = {});

    /// A retry time is set and has not come yet.
    bool waiting() const;
    int failures() const { return m_failures; }
    std::optional<std::chrono::system_clock::time_point> retryAt() const { return m_retryAt; }
    /// Counts a failure, sets the next retry time and publishes the stall; true for the first
    /// failure since the last success.
    bool recordFailure(SyncBaselineFailure failure);
    /// Forgets the failures (publishing none when there were any); the count it had.
    int clear();
    /// Replayed: the current stall first.
    Stream<std::optional<SyncBaselineStall>> stall() const { return m_stall.stream(); }
    void dispose() { m_stall.close(); }

private:
    Clock m_clock;
    int m_failures = 0;
    std::optional<std::chrono::system_clock::time_point> m_retryAt;
    BehaviorSubject<std::optional<SyncBaselineStall>> m_stall{std::nullopt};
};

} // namespace zavro
