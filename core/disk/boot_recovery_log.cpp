#include "core/disk/boot_recovery_log.h"

#include "core/log/log_sanitizer.h"
#include "core/time/iso_time.h"

#include <fcntl.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <system_error>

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

bool BootRecoveryLog::appendNow(const std::string &line)
{
    std::error_code error;
    const fs::path path(m_path);
    if (path.has_parent_path()) {
        fs::create_directories(path.parent_path(), error);
        if (error)
            return false;
    }
    const auto size = fs::file_size(path, error);
    if (!error && size >= rotationBytes) {
        fs::remove(oldPath(), error);
        fs::rename(path, oldPath(), error);
        if (error)
            return false;
    }
    const int fd = ::open(m_path.c_str(), O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0644);
    if (fd < 0)
        return false;
    std::size_t written = 0;
    while (written < line.size()) {
        const ssize_t n = ::write(fd, line.data() + written, line.size() - written);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        written += std::size_t(n);
    }
    const bool ok = written == line.size() && ::fsync(fd) == 0;
    return ::close(fd) == 0 && ok;
}

std::optional<std::vector<std::string>> BootRecoveryLog::readAll() const
{
    std::error_code error;
    if (!fs::exists(m_path, error))
        return std::nullopt;
    std::ifstream file(m_path, std::ios::binary);
    if (!file) {
        if (m_onError)
            m_onError(std::make_exception_ptr(
                std::system_error(errno, std::generic_category(), "boot recovery log")));
        return std::nullopt;
    }
    std::vector<std::string> entries;
    std::string line;
    while (std::getline(file, line)) {
        if (!line.empty())
            entries.push_back(line);
    }
    if (file.bad()) {
        if (m_onError)
            m_onError(
                std::make_exception_ptr(std::runtime_error("boot recovery log could not be read")));
        return std::nullopt;
    }
    return entries;
}

bool BootRecoveryLog::hasEntries() const
{
    std::error_code error;
    const auto size = fs::file_size(m_path, error);
    return !error && size > 0;
}

void BootRecoveryLog::clear() const
{
    for (const auto &path : {m_path, oldPath()}) {
        std::error_code error;
        fs::remove(path, error);
        if (error && m_onError)
            m_onError(std::make_exception_ptr(std::system_error(error, "boot recovery log")));
    }
}

} // namespace zavro
