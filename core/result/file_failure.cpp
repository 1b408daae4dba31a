/*
 * Turns file errors into Unknown failures, by joining the text directly or by passing a
 * filesystem_error through failureFromException.
 */
#include "core/result/file_failure.h"

namespace zavro {

Failure fileSystemFailure(const std::string &what, const std::error_code &error)
{
    return Failure::unknown(what + ": " + error.message());
}

Failure fileSystemFailure(const std::string &what, const std::filesystem::path &path,
                          std::error_code error)
{
    return failureFromException(
        std::make_exception_ptr(std::filesystem::filesystem_error(what, path, error)));
}

void removeFileQuietly(const std::filesystem::path &file)
{
    std::error_code ignored;
    // The error_code overload reports a failed removal through `ignored` instead of throwing
    // filesystem_error.
    std::filesystem::remove(file, ignored);
}

} // namespace zavro
