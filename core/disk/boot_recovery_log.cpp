/*
 * Keeps a line-based log on disk that must work even when start-up has failed, so file errors
 * become return values or handler calls. Appending clears the path of anything irregular, rotates
 * a full log, then writes and flushes. Reading makes the same check and returns the tail as lines.
 * Both open without following links and check the open descriptor again, because the path can
 * change between check and open.
 */
#include "core/disk/boot_recovery_log.h"

#include "core/log/log_sanitizer.h"
#include "core/log/zavro_logger.h"
#include "core/time/iso_time.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <stdexcept>
#include <string_view>
#include <system_error>
#include <utility>

namespace zavro {

namespace fs = std::filesystem;

BootRecoveryLog::BootRecoveryLog(std::string path, ErrorHandler onError, WallClock clock)
    : m_path(std::move(path)), m_onError(std::move(onError)), m_clock(std::move(clock))
{}

BootRecoveryLog BootRecoveryLog::inDirectory(const std::string &supportDirectory,
                                             ErrorHandler onError, WallClock clock)
{
    return BootRecoveryLog(supportDirectory + "/boot_recovery.log", std::move(onError),
                           std::move(clock));
}

void BootRecoveryLog::append(const std::string &message)
{
    // Messages carry error texts from the failed start-up; those can hold credentials.
    appendNow(formatIsoTimeUtc(m_clock()) + " " + LogSanitizer::text(message) + "\n");
}

namespace {

const ZavroLogger &recoveryLog()
{
    static const ZavroLogger recoveryLog("BootRecoveryLog");
    return recoveryLog;
}

// Owns one descriptor and closes it on each early return. Copying is disabled because two owners
// would close the same number twice.
class RecoveryLogFd
{
public:
    explicit RecoveryLogFd(int fd) : m_fd(fd) {}
    RecoveryLogFd(const RecoveryLogFd &) = delete;
    RecoveryLogFd &operator=(const RecoveryLogFd &) = delete;
    ~RecoveryLogFd()
    {
        if (m_fd >= 0)
            ::close(m_fd);
    }
    int get() const { return m_fd; }
    bool valid() const { return m_fd >= 0; }
    // Gives up ownership; the destructor then finds -1 and closes nothing.
    int release() { return std::exchange(m_fd, -1); }

private:
    int m_fd;
};

} // namespace

// True means the caller may go on to open the path. That includes a missing file and a status that
// could not be read, where the open itself decides.
bool BootRecoveryLog::replaceIfNotRegular() const
{
    std::error_code error;
    const auto status = fs::symlink_status(m_path, error);
    if (error || !fs::exists(status) || fs::is_regular_file(status))
        return true;
    // Someone else's file behind a link, a directory or a pipe is never written or read through:
    // the rescue road gets a fresh log of its own instead.
    const char *kind = fs::is_symlink(status)     ? "a symbolic link"
                       : fs::is_directory(status) ? "a directory"
                                                  : "a file that is not a regular file";
    // Removes a link itself, not its target. A directory goes only when it is empty; otherwise the
    // error path below is taken.
    fs::remove(m_path, error);
    if (error) {
        recoveryLog().warning(std::string("The boot recovery log's place holds ") + kind +
                              " that cannot be removed; the log is not written");
        return false;
    }
    recoveryLog().warning(std::string("The boot recovery log's place held ") + kind +
                          "; it was replaced by a new log");
    return true;
}

bool BootRecoveryLog::appendNow(const std::string &line)
{
    std::error_code error;
    const fs::path path(m_path);
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), error);
        if (error)
            return false;
    }
    if (!replaceIfNotRegular())
        return false;
    // A missing log sets the error, which just skips the rotation. A log of 102399 bytes still
    // grows; one of 102400 is moved away first.
    const auto size = fs::file_size(path, error);
    if (!error && size >= rotationBytes) {
        fs::remove(oldPath(), error);
        // Overwrites the error of the remove above, so only a failed rename stops the append. One
        // older log is kept at most.
        fs::rename(path, oldPath(), error);
        if (error)
            return false;
    }
    // Not following a link planted after the check above, and never blocking on a pipe.
    RecoveryLogFd fd(::open(
        m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644));
    if (!fd.valid())
        return false;
    struct stat info
    {
    };
    // O_NOFOLLOW refuses links but not pipes or devices, so the type is checked on what was really
    // opened.
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::size_t written = 0;
    // A single write may take only part of the line, so the rest is sent again from where it
    // stopped. An interrupted call is repeated; any other error or a zero count ends the loop with
    // the line incomplete.
    while (written < line.size()) {
        const ssize_t n = ::write(fd.get(), line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    const bool ok = written == line.size() && ::fsync(fd.get()) == 0;
    // The close stands first so that it runs even after a failed write, and its own error counts
    // too. The release beforehand keeps the destructor from closing again.
    return ::close(fd.release()) == 0 && ok;
}

// No value means the log is missing, was replaced or could not be read; an existing log without
// lines gives an empty list.
std::optional<std::vector<std::string>> BootRecoveryLog::readAll() const
{
    std::error_code error;
    if (!fs::exists(fs::symlink_status(m_path, error)))
        return std::nullopt;
    // The second look is needed because a successful replacement leaves the path empty, which is
    // no error to report.
    if (!replaceIfNotRegular() || !fs::exists(fs::symlink_status(m_path, error)))
        return std::nullopt;
    const auto fail =
        [this](std::exception_ptr failure) -> std::optional<std::vector<std::string>> {
        if (m_onError)
            m_onError(std::move(failure));
        return std::nullopt;
    };
    RecoveryLogFd fd(::open(m_path.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC));
    if (!fd.valid())
        return fail(std::make_exception_ptr(
            std::system_error(errno, std::generic_category(), "boot recovery log")));
    struct stat info
    {
    };
    if (::fstat(fd.get(), &info) != 0 || !S_ISREG(info.st_mode))
        return fail(
            std::make_exception_ptr(std::runtime_error("boot recovery log is not a regular file")));
    // A log is never longer than its rotation size unless something else wrote it: only that much
    // is read, from the end, so a huge file costs neither memory nor start time.
    const auto size = std::uintmax_t(info.st_size);
    // A file of 150000 bytes is read from offset 47600, which leaves the last 102400 bytes.
    const std::uintmax_t start = size > rotationBytes ? size - rotationBytes : 0;
    std::string content;
    content.reserve(std::size_t(size - start));
    char buffer[16384];
    off_t offset = off_t(start);
    // Bounded by the size measured above, so lines added meanwhile are not read. A file that
    // shrank ends the loop early through the zero count.
    while (content.size() < size - start) {
        const std::size_t want =
            std::min<std::uintmax_t>(sizeof buffer, size - start - content.size());
        const ssize_t n = ::pread(fd.get(), buffer, want, offset);
        if (n < 0 && errno == EINTR)
            continue;
        if (n < 0)
            return fail(
                std::make_exception_ptr(std::runtime_error("boot recovery log could not be read")));
        if (n == 0)
            break;
        content.append(buffer, std::size_t(n));
        offset += n;
    }
    std::string_view text(content);
    // The first line of a tail is most likely cut; it is left out.
    if (start > 0) {
        // A tail without any line break is one cut line, so nothing of it is kept.
        const auto firstBreak = text.find('\n');
        text =
            firstBreak == std::string_view::npos ? std::string_view() : text.substr(firstBreak + 1);
    }
    std::vector<std::string> entries;
    // "a", an empty line and "b" give two entries; a last line without a line break still counts.
    while (!text.empty()) {
        const auto end = text.find('\n');
        const auto line = text.substr(0, end);
        if (!line.empty())
            entries.emplace_back(line);
        if (end == std::string_view::npos)
            break;
        text.remove_prefix(end + 1);
    }
    return entries;
}

// Looks only at type and size, and changes nothing on disk.
bool BootRecoveryLog::hasEntries() const
{
    std::error_code error;
    const auto status = fs::symlink_status(m_path, error);
    if (error || !fs::is_regular_file(status))
        return false;
    const auto size = fs::file_size(m_path, error);
    return !error && size > 0;
}

void BootRecoveryLog::clear() const
{
    // Each path has its own error, so a failure on the first does not keep the second from being
    // deleted. Removing a missing file is no error.
    for (const auto &path : {m_path, oldPath()}) {
        std::error_code error;
        fs::remove(path, error);
        if (error && m_onError)
            m_onError(std::make_exception_ptr(std::system_error(error, "boot recovery log")));
    }
}

} // namespace zavro
