#pragma once

#include "core/log/log_retention_policy.h"
#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <filesystem>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The persistent log on disk: part files "logs/zavro-<day>-<run>-<n>.log" in the application-
/// support directory, their rotation and retention, the inter-process lock ".zavro-logs.lock" and
/// the diagnostics export. Lives on the log writer's worker thread; nothing else opens the parts.
/// Failures carry the text the worker replies with; it never holds a path or a record.
class LogFileStore
{
public:
    using TimePoint = std::chrono::system_clock::time_point;

    LogFileStore(std::string supportDirectory, std::string run);
    ~LogFileStore();
    LogFileStore(const LogFileStore &) = delete;
    LogFileStore &operator=(const LogFileStore &) = delete;

    /// Appends whole encoded lines to the parts of the UTC day of `recordTime`, under the lock.
    Result<void> append(const std::vector<std::string> &records, TimePoint now,
                        TimePoint recordTime);
    Result<void> prune(TimePoint now);
    /// {"bytes", "files" (oldest first), "from", "to"} after a prune, under the lock.
    Result<nlohmann::ordered_json> status(TimePoint now);
    /// Writes a ZIP of every part (up to its last complete line) and "diagnostics.json" to
    /// `target`, which must lie outside the application data and must not be a symbolic link.
    Result<void> exportTo(const std::string &target, const nlohmann::ordered_json &metadata,
                          TimePoint now);
    /// Takes the lock and keeps it until `endCleanup`; the next append then starts a new part.
    Result<void> beginCleanup();
    void endCleanup();

    std::filesystem::path logsDirectory() const { return m_supportDirectory / "logs"; }
    std::filesystem::path lockPath() const { return m_supportDirectory / ".zavro-logs.lock"; }

    class Lock;
    /// The exclusive lock on ".zavro-logs.lock" in `supportDirectory`, taken without waiting; held
    /// until the returned handle goes. Fails at once when another holder has it.
    static Result<std::shared_ptr<Lock>> acquireLock(const std::filesystem::path &supportDirectory);

private:
    struct Part
    {
        std::filesystem::path path;
        std::string day;
        std::int64_t size = 0;
        std::filesystem::file_time_type modified;
    };
    Result<std::vector<Part>> files() const;
    Result<void> pruneUnlocked(TimePoint now, std::int64_t reserve);
    Result<void> keepBelowFileCount();
    Result<nlohmann::ordered_json> statusUnlocked(TimePoint now);
    std::filesystem::path nextPart(const std::string &day);
    Result<void> appendUnlocked(const std::vector<std::string> &records, TimePoint now,
                                TimePoint recordTime);

    std::filesystem::path m_supportDirectory;
    std::string m_run;
    std::optional<std::filesystem::path> m_currentPart;
    int m_partCounter = 0;
    std::unique_ptr<Lock> m_heldLock;
};

} // namespace zavro
