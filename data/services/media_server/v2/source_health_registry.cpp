#include "data/services/media_server/v2/source_health_registry.h"

#include <algorithm>

namespace zavro {

SourceHealthRegistry::SourceHealthRegistry(Clock clock)
    : m_clock(clock ? std::move(clock) : [] { return std::chrono::steady_clock::now(); })
{}

bool SourceHealthRegistry::shouldAttempt(std::int64_t accountEpoch, const std::string &ownerId,
                                         SourceKind kind, const std::string &trackId) const
{
    const auto found = m_entries.find(Key{ownerId, accountEpoch, trackId, kind});
    return found == m_entries.end() || m_clock() >= found->second.retryAt;
}

void SourceHealthRegistry::recordFailure(std::int64_t accountEpoch, const std::string &ownerId,
                                         SourceKind kind, const std::string &trackId)
{
    auto &entry = m_entries[Key{ownerId, accountEpoch, trackId, kind}];
    // The exponent stops at 20: past 2^5 s the cap applies anyway, and the shift stays in range.
    const auto factor = std::int64_t{1} << std::min(entry.consecutiveFailures, 20);
    const auto delay = std::min<std::chrono::steady_clock::duration>(baseDelay * factor, maxDelay);
    entry.consecutiveFailures += 1;
    entry.retryAt = m_clock() + delay;
}

void SourceHealthRegistry::recordSuccess(std::int64_t accountEpoch, const std::string &ownerId,
                                         SourceKind kind, const std::string &trackId)
{
    m_entries.erase(Key{ownerId, accountEpoch, trackId, kind});
}

} // namespace zavro
