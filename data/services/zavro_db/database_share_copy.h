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

/// The same copy saved where the user chose: it is written beside `target` under a temporary
/// name and renamed onto `target` only once complete, so `target` holds either the whole copy
/// or what it held before. Refuses `source` itself as the target. Runs on a worker thread.
QCoro::Task<Result<void>> saveDatabaseShareCopy(std::filesystem::path source,
                                                std::filesystem::path target);

/// The same, on the calling thread.
Result<void> saveDatabaseShareCopyNow(const std::filesystem::path &source,
                                      const std::filesystem::path &target);

} // namespace zavro
