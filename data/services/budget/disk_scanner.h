#pragma once

#include "core/log/log_record.h"
#include "core/log/zavro_logger.h"
#include "domain/models/download/download_records.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <system_error>
#include <vector>

namespace zavro {

/// What the storage budget measures: the data folder's usage and the volume's free space.
class StorageMeter
{
public:
    virtual ~StorageMeter() = default;
    virtual QCoro::Task<StorageUsage> scan() = 0;
    /// None when the volume cannot tell.
    virtual QCoro::Task<std::optional<std::int64_t>> freeDiskBytes() = 0;
};

/// Free bytes on the volume holding a path; none when unknown. May throw.
using FreeSpaceProbe = std::function<std::optional<std::int64_t>(const std::string &path)>;

/// The error reading a folder gives before the walk lists it; none lets the folder be read. A
/// seam for the failures of unreadable folders, which a process running as root never meets.
/// Runs on the walk's worker thread.
using FolderReadFault = std::function<std::error_code(const std::filesystem::path &folder)>;

/// Measures the application-support folder by its top-level entries, in the buckets the rescue
/// scan uses too. The walk runs on a worker thread and follows no link; what it has to say is
/// logged on the main thread afterwards. A scan never fails: a listing or walk error leaves the
/// sums reached so far. Main thread only.
class DiskScanner final : public StorageMeter
{
public:
    /// A line the walk logs, collected on the worker.
    struct Note
    {
        LogLevel level = LogLevel::Debug;
        std::string message;
        std::optional<ErrorInfo> error;
    };

    /// `probe` runs on the main thread (one statvfs call by default).
    explicit DiskScanner(std::filesystem::path folder, FreeSpaceProbe probe = {},
                         FolderReadFault readFault = {});

    QCoro::Task<StorageUsage> scan() override;
    QCoro::Task<std::optional<std::int64_t>> freeDiskBytes() override;

    /// The walk itself, on the calling thread.
    static StorageUsage measure(const std::filesystem::path &folder, std::vector<Note> &notes,
                                const FolderReadFault &readFault = {});

private:
    std::filesystem::path m_folder;
    FreeSpaceProbe m_probe;
    FolderReadFault m_readFault;
    ZavroLogger m_log{"DiskScanner"};
};

} // namespace zavro
