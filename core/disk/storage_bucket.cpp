/*
 * Sorts a top-level entry name into a storage bucket by exact, case-sensitive comparison, once the
 * log housekeeping names have been ruled out.
 */
#include "core/disk/storage_bucket.h"

#include "core/disk/support_entries.h"

namespace zavro {

std::optional<StorageBucket> storageBucketOf(std::string_view name)
{
    if (isLogHousekeepingEntry(name))
        return std::nullopt;
    if (name == "media_downloads")
        return StorageBucket::Downloads;
    if (name == "media_cache" || name == "cache" || name == "error_report_backlog")
        return StorageBucket::Cache;
    if (name == "logs")
        return StorageBucket::Logs;
    if (name == "zavro_db.sqlite" || name == "zavro_db.sqlite-wal" ||
        name == "zavro_db.sqlite-shm" || name == "zavro_db.sqlite-journal")
        return StorageBucket::Database;
    // A name must match whole: "zavro_db.sqlite.bak" gets no bucket.
    return std::nullopt;
}

} // namespace zavro
