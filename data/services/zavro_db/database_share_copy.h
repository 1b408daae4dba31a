#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <filesystem>

namespace zavro {

/// A copy of the database that may leave the device for support: a consistent snapshot of
/// `source` taken through SQLite's online backup (a write transaction open on the live file is
/// not in it), with every credential column and every stored secret setting blanked and the
/// freed pages vacuumed away. `target` must not exist; nothing is left there on failure. The
/// live file is only read. Runs on a worker thread.
QCoro::Task<Result<void>> writeDatabaseShareCopy(std::filesystem::path source,
                                                 std::filesystem::path target);

/// The same, on the calling thread.
Result<void> writeDatabaseShareCopyNow(const std::filesystem::path &source,
                                       const std::filesystem::path &target);

} // namespace zavro
