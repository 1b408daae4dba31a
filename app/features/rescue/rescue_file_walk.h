#pragma once

#include <QCoro/QCoroTask>

#include <cstdint>
#include <exception>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// The file-system half of the rescue: plain synchronous walks that collect their errors instead
/// of reporting them, so that they can run on a worker thread and the main thread reports what
/// went wrong afterwards. None of them follows a symbolic link.
namespace rescue_walk {

using Errors = std::vector<std::exception_ptr>;

/// The name of a top-level entry: the part of its path after the last "\" when the path has one,
/// otherwise after the last "/".
std::string entryName(std::string_view path);

/// The sum of the sizes of all regular files below `directory`; a file whose size cannot be read
/// is left out, and a listing error ends the walk with the sum reached so far.
std::int64_t directorySize(const std::filesystem::path &directory, Errors &errors);
/// A regular file counts its size, a directory its files, anything else (a link included) 0.
std::int64_t entrySize(const std::filesystem::path &entry, Errors &errors);

/// `directorySize` of `root`/name for each name that is a directory there; others count nothing.
std::int64_t bytesUnder(const std::filesystem::path &root, const std::vector<std::string> &names,
                        Errors &errors);
/// Deletes `root`/name with its contents for each name that is a directory there; false when one
/// of them could not be deleted (the others are still tried).
bool deleteDirectories(const std::filesystem::path &root, const std::vector<std::string> &names,
                       Errors &errors);

} // namespace rescue_walk

/// Waits for the next turn of the event loop. A walk on a worker can end before its caller awaits
/// it; taking its result a turn later means the screen always passes through its measuring or busy
/// state, and a tap that arrives meanwhile finds it so.
QCoro::Task<> nextEventLoopTurn();

} // namespace zavro
