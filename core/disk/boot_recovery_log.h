#pragma once

#include "core/log/log_time.h"

#include <cstdint>
#include <exception>
#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The small plain-text log of start-up's rescue road ("boot_recovery.log" in the application-
/// support directory), sent to the error reporter by the next start that gets through. One entry a
/// line: UTC time, a space, the message. Main thread only; writes are tiny and synchronous, so
/// entries appear in call order. A symbolic link, a directory or another non-regular file at its
/// path is replaced by a fresh log (with a warning saying so), never written or read through.
class BootRecoveryLog
{
public:
    static constexpr std::uintmax_t rotationBytes = 102400;
    /// Read and delete errors go here (start-up's uncaught-error handler); none are thrown.
    using ErrorHandler = std::function<void(std::exception_ptr)>;

    BootRecoveryLog(std::string path, ErrorHandler onError, WallClock clock = systemWallClock());
    /// The log inside an application-support directory.
    static BootRecoveryLog inDirectory(const std::string &supportDirectory, ErrorHandler onError,
                                       WallClock clock = systemWallClock());

    const std::string &path() const { return m_path; }
    std::string oldPath() const { return m_path + ".old"; }

    /// Appends one line, rotating a log of 102400 bytes or more to ".old" first, and flushes it to
    /// disk. The message passes through the log sanitizer: no secret reaches the file. Write
    /// errors are swallowed: the rescue road never stops on its own log.
    void append(const std::string &message);
    /// The non-empty lines of the current log (not ".old"); none when it is missing or unreadable.
    /// Reads at most `rotationBytes` from the end of the file: a larger file (written by something
    /// else) gives its last whole lines, and the next `append` rotates it.
    std::optional<std::vector<std::string>> readAll() const;
    bool hasEntries() const;
    /// Deletes the log and its ".old" file, each only when present.
    void clear() const;

private:
    bool appendNow(const std::string &line);
    /// Removes whatever is at the path when it is no regular file; false when that fails.
    bool replaceIfNotRegular() const;

    std::string m_path;
    ErrorHandler m_onError;
    WallClock m_clock;
};

} // namespace zavro
