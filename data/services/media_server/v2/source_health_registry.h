#pragma once

#include "domain/models/playback/playback_enums.h"

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <tuple>

namespace zavro {

/// A circuit breaker per upstream source of one track: after a failure the source stays out of
/// rotation for 1 s, doubling with every further failure up to 30 s, so the v2 handler tries the
/// next source instead of hammering a dead one. Only a success clears the count. Instants come
/// from a monotonic clock: the box may set the wall clock, and a jump must not block a source.
/// Nothing is persisted. Main thread only; owned by the v2 handler.
class SourceHealthRegistry
{
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr auto baseDelay = std::chrono::seconds{1};
    static constexpr auto maxDelay = std::chrono::seconds{30};

    /// The steady clock unless another is given (tests pass a virtual one).
    explicit SourceHealthRegistry(Clock clock = {});

    /// True without an entry, or once its block has passed.
    bool shouldAttempt(std::int64_t accountEpoch, const std::string &ownerId, SourceKind kind,
                       const std::string &trackId) const;
    void recordFailure(std::int64_t accountEpoch, const std::string &ownerId, SourceKind kind,
                       const std::string &trackId);
    void recordSuccess(std::int64_t accountEpoch, const std::string &ownerId, SourceKind kind,
                       const std::string &trackId);
    void clear() { m_entries.clear(); }

private:
    using Key = std::tuple<std::string, std::int64_t, std::string, SourceKind>;
    struct Entry
    {
        int consecutiveFailures = 0;
        std::chrono::steady_clock::time_point retryAt;
    };

    Clock m_clock;
    std::map<Key, Entry> m_entries;
};

} // namespace zavro
