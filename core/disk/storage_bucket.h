#pragma once

#include <optional>
#include <string_view>

namespace zavro {

/// The classes in which the application's data folder is measured.
enum class StorageBucket { Downloads, Database, Cache, Logs };

/// The bucket of a top-level entry of the application-support directory, by its base name,
/// tested in this order: "media_downloads"; the caches ("media_cache", "cache" and the error
/// reporter's backlog "error_report_backlog"); "logs"; the database file and its journal's
/// companions. None for the log housekeeping entries and for names no bucket knows. The storage
/// budget's disk scan and the start-up rescue scan both classify by it, so their figures agree.
std::optional<StorageBucket> storageBucketOf(std::string_view name);

} // namespace zavro
