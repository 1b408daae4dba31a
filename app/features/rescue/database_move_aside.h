#pragma once

#include "core/result/result.h"

#include <chrono>
#include <filesystem>
#include <string>
#include <vector>

namespace zavro {

/// Renames a damaged database and the companion files of its journal ("-wal", "-shm",
/// "-journal") to names stamped with `now` in UTC, beside them: "zavro_db.sqlite" becomes
/// "zavro_db.damaged-20260301-101500.sqlite" and its "-wal" follows with the same stamp, so the
/// set still opens together for support. Never deletes and never overwrites: a stamp already taken
/// gets a counter. Whatever stands at the path is moved, a folder too. The next start then builds
/// a fresh database. Answers the new path of the database; a failure names the file that did not
/// move, and the files moved before it keep their new names.
Result<std::filesystem::path> moveDatabaseAside(const std::filesystem::path &database,
                                                std::chrono::system_clock::time_point now);

} // namespace zavro
