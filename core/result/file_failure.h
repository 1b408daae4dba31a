#pragma once

#include "core/result/failure.h"

#include <filesystem>
#include <string>
#include <system_error>

namespace zavro {

/// An UnknownFailure for a file operation that failed: "`what`: " followed by the system's text
/// of `error`.
Failure fileSystemFailure(const std::string &what, const std::error_code &error);
/// An UnknownFailure for a file operation on `path` that failed, worded as the standard library's
/// filesystem error words it (the operation, the system's text and the path).
Failure fileSystemFailure(const std::string &what, const std::filesystem::path &path,
                          std::error_code error);

/// Removes `file` when it is there; a failure is ignored (a temporary file left behind is
/// cleaned up by the next scan).
void removeFileQuietly(const std::filesystem::path &file);

} // namespace zavro
