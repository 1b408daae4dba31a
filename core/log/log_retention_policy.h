#pragma once

#include "core/log/log_time.h"

#include <chrono>
#include <cstddef>
#include <cstdint>

namespace zavro {

/// The limits of the persistent log, shared by the writer and its file store.
struct LogRetentionPolicy
{
    /// All part files together.
    static constexpr std::int64_t maxBytes = 100000000;
    static constexpr std::int64_t maxFileBytes = 10000000;
    /// One encoded record, line feed included.
    static constexpr std::size_t maxEntryBytes = 32000;
    /// Encoded records waiting in the writer's queue.
    static constexpr std::size_t maxPendingBytes = 1000000;
    /// UTC days kept, today included.
    static constexpr int retentionDays = 7;
    static constexpr std::size_t maxFiles = 128;

    /// 00:00 UTC of the oldest day still kept.
    static std::chrono::system_clock::time_point cutoff(std::chrono::system_clock::time_point now)
    {
        return utcDayStart(now) - std::chrono::days(retentionDays - 1);
    }
};

} // namespace zavro
