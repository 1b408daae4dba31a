/*
 * Compares a name whole with three fixed housekeeping names; "boot_recovery.log.1" is none.
 */
#include "core/disk/support_entries.h"

namespace zavro {

bool isLogHousekeepingEntry(std::string_view name)
{
    return name == ".zavro-logs.lock" || name == "boot_recovery.log" ||
           name == "boot_recovery.log.old";
}

} // namespace zavro
