#pragma once

#include <string_view>

namespace zavro {

/// True for the top-level entries of the application-support directory that belong to the logs'
/// housekeeping (".zavro-logs.lock", "boot_recovery.log", "boot_recovery.log.old"). The storage
/// page's disk scanner and the rescue scan leave them out: they are neither user data nor to be
/// deleted while a log operation may hold them.
bool isLogHousekeepingEntry(std::string_view name);

} // namespace zavro
