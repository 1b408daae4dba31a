/*
 * Reads a whole file into memory under a hard size limit and turns each expected error into a
 * typed Failure. The path is opened once, and type, size and content all come from that
 * descriptor, so replacing the file at the path midway cannot mix two files.
 */
#include "core/disk/bounded_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <system_error>

namespace zavro {

namespace {

std::string boundedFileName(const std::filesystem::path &path)
{
    return path.filename().string();
}

Failure boundedFileOsFailure(const std::filesystem::path &path, const char *what, int code)
{
    // ENOTDIR means a parent in the path is no directory, so the file cannot exist either.
    if (code == ENOENT || code == ENOTDIR)
        return Failure::notFound(boundedFileName(path) + " does not exist");
    return Failure::unknown("Cannot " + std::string(what) + " " + boundedFileName(path) + ": " +
                            std::generic_category().message(code));
}

Failure boundedFileTooLarge(const std::filesystem::path &path, std::size_t maxBytes)
{
    return Failure::decoding(boundedFileName(path) + " is larger than " + std::to_string(maxBytes) +
                             " bytes");
}

Result<std::string> readOpenBoundedFile(int fd, const std::filesystem::path &path,
                                        std::size_t maxBytes)
{
    struct stat info
    {
    };
    if (::fstat(fd, &info) != 0)
        return boundedFileOsFailure(path, "measure", errno);
    if (!S_ISREG(info.st_mode))
        return Failure::unknown(boundedFileName(path) + " is not a regular file");
    // The sign is checked first, since a negative size would turn into a huge unsigned number.
    if (info.st_size < 0 || std::uintmax_t(info.st_size) > maxBytes)
        return boundedFileTooLarge(path, maxBytes);
    std::string content;
    content.reserve(std::size_t(info.st_size));
    char buffer[65536];
    // Past this point the measured size only reserves memory: some files report less than they
    // hold, and any file may grow meanwhile, so reading stops one byte past the limit, which is
    // enough to refuse it.
    while (content.size() <= maxBytes) {
        const std::size_t left = maxBytes - content.size();
        // With a limit of 100000, the first read asks for up to 65536 bytes. If it is filled,
        // 34464 are left and the next asks for 34465, the extra byte showing that the file is too
        // long.
        const std::size_t want = left < sizeof buffer ? left + 1 : sizeof buffer;
        const ssize_t n = ::read(fd, buffer, want);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return boundedFileOsFailure(path, "read", errno);
        // End of file is the only way to succeed; leaving the loop means the limit was passed.
        if (n == 0)
            return content;
        content.append(buffer, std::size_t(n));
    }
    return boundedFileTooLarge(path, maxBytes);
}

} // namespace

Result<std::string> BoundedFile::read(const std::filesystem::path &path, std::size_t maxBytes)
{
    const int fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return boundedFileOsFailure(path, "open", errno);
    // The result is held in a variable so that the descriptor is closed for failures as well.
    auto content = readOpenBoundedFile(fd, path, maxBytes);
    ::close(fd);
    return content;
}

} // namespace zavro
