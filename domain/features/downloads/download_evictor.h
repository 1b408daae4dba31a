#pragma once

#include <QCoro/QCoroTask>

#include <cstdint>
#include <string>
#include <vector>

namespace zavro {

/// What one eviction run did.
struct EvictionResult
{
    /// In eviction order.
    std::vector<std::string> evictedSessionIds;
    /// The bytes the evicted sessions held on disk, measured before each deletion.
    std::int64_t freedBytes = 0;
    /// Fewer bytes were freed than required.
    bool insufficient = false;

    bool operator==(const EvictionResult &) const = default;
};

/// Frees room for a new download by deleting sessions that were downloaded automatically, the
/// oldest mark first. A session that is watched, played, still recording or not completely
/// downloaded is never evicted. Main thread only.
class DownloadEvictor
{
public:
    virtual ~DownloadEvictor() = default;
    /// Nothing is read for less than one byte; `insufficient` then is false.
    virtual QCoro::Task<EvictionResult> evictUntilFree(std::int64_t requiredBytes) = 0;
};

} // namespace zavro
