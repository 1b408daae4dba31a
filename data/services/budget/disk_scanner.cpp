/*
 * Measures how many bytes a folder's contents take, sorted into storage buckets, and how much
 * space is free on its volume. `scan` runs `measure` on a worker thread, which sizes the top-level
 * entries and walks down into directories. The walk does no logging itself; it collects notes that
 * travel back with the sums and are logged after the await. Errors do not reach the caller: a
 * failed stat leaves out one entry, and a failed listing ends that walk with the sum reached so
 * far.
 */
#include "data/services/budget/disk_scanner.h"

#include "core/disk/disk_probe.h"
#include "core/disk/storage_bucket.h"

#include <QCoro/QCoroFuture>
#include <QtConcurrent/QtConcurrentRun>

#include <system_error>

namespace fs = std::filesystem;

namespace zavro {

namespace {

// Carries sums and notes back from the worker as one value, so the two threads share no mutable
// state.
struct Measured
{
    StorageUsage usage;
    std::vector<DiskScanner::Note> notes;
};

ErrorInfo errorOf(const std::error_code &code)
{
    return ErrorInfo("std::filesystem::filesystem_error", code.message());
}

// Points into `usage`, so the caller can add to the field directly. A new bucket needs its own
// case here, since `measure` uses the pointer without a null check.
std::int64_t *bucketSum(StorageUsage &usage, StorageBucket bucket)
{
    switch (bucket) {
    case StorageBucket::Downloads: return &usage.downloadsBytes;
    case StorageBucket::Database: return &usage.databaseBytes;
    case StorageBucket::Cache: return &usage.cacheBytes;
    case StorageBucket::Logs: return &usage.logsBytes;
    }
    return nullptr;
}

std::error_code readFaultOf(const FolderReadFault &readFault, const fs::path &folder)
{
    return readFault ? readFault(folder) : std::error_code{};
}

/// The bytes of every regular file below `directory`, links not followed; a walk error keeps
/// what was summed before it.
std::int64_t directoryBytes(const fs::path &directory, std::vector<DiskScanner::Note> &notes,
                            const FolderReadFault &readFault)
{
    std::int64_t sum = 0;
    // Asked before the iterator is opened. On a fault `it` stays equal to the end iterator, the
    // loop is skipped and the folder counts as 0 bytes with one warning.
    std::error_code code = readFaultOf(readFault, directory);
    fs::recursive_directory_iterator it;
    if (!code)
        it = fs::recursive_directory_iterator(directory, fs::directory_options::none, code);
    for (const fs::recursive_directory_iterator end; !code && it != end; it.increment(code)) {
        // Kept apart from `code`, which controls the loop: a file that cannot be read is noted and
        // left out while the walk goes on.
        std::error_code statusCode;
        const auto status = it->symlink_status(statusCode);
        // The walk stops at a folder it cannot enter, as the iterator does at an unreadable one.
        if (!statusCode && status.type() == fs::file_type::directory) {
            code = readFaultOf(readFault, it->path());
            // Leaves before `increment`, which would overwrite `code` with its own result and so
            // lose the fault.
            if (code)
                break;
        }
        if (!statusCode && status.type() == fs::file_type::regular) {
            const auto size = it->file_size(statusCode);
            if (!statusCode) {
                sum += std::int64_t(size);
                continue;
            }
        }
        if (statusCode)
            notes.push_back(
                {LogLevel::Debug, "stat failed for " + it->path().string(), errorOf(statusCode)});
    }
    if (code)
        notes.push_back(
            {LogLevel::Warning, "Directory scan failed for " + directory.string(), errorOf(code)});
    return sum;
}

std::int64_t entryBytes(const fs::directory_entry &entry, std::vector<DiskScanner::Note> &notes,
                        const FolderReadFault &readFault)
{
    std::error_code code;
    // Asks about the entry itself and not a link's target, so a link to a large file or folder
    // adds nothing.
    const auto status = entry.symlink_status(code);
    if (!code && status.type() == fs::file_type::regular) {
        const auto size = entry.file_size(code);
        if (!code)
            return std::int64_t(size);
    }
    // Reached by a failed status and by a failed size query alike; either way the entry counts as
    // 0.
    if (code) {
        notes.push_back(
            {LogLevel::Debug, "stat failed for " + entry.path().string(), errorOf(code)});
        return 0;
    }
    if (status.type() == fs::file_type::directory)
        return directoryBytes(entry.path(), notes, readFault);
    // A link or any other kind of entry takes no room of its own worth counting.
    return 0;
}

// Takes its arguments by value, so they live in the coroutine and the scan does not depend on the
// scanner object staying alive.
QCoro::Task<StorageUsage> scanOnWorker(fs::path folder, FolderReadFault readFault, ZavroLogger log)
{
    // The future is a named local: GCC 12 destroys a lambda temporary inside a co_await twice.
    auto future = QtConcurrent::run([folder, readFault] {
        Measured out;
        out.usage = DiskScanner::measure(folder, out.notes, readFault);
        return out;
    });
    // The notes are logged only after this point, when the worker is done and execution is back on
    // the thread that awaited.
    const Measured measured = co_await future;
    for (const auto &note : measured.notes) {
        if (note.level == LogLevel::Warning)
            log.warning(note.message, note.error);
        else
            log.debug(note.message, note.error);
    }
    co_return measured.usage;
}

} // namespace

DiskScanner::DiskScanner(fs::path folder, FreeSpaceProbe probe, FolderReadFault readFault)
    : m_folder(std::move(folder)), m_probe(std::move(probe)), m_readFault(std::move(readFault))
{
    if (!m_probe)
        m_probe = [](const std::string &path) { return DiskProbe::freeBytesFor(path); };
}

QCoro::Task<StorageUsage> DiskScanner::scan()
{
    return scanOnWorker(m_folder, m_readFault, m_log);
}

QCoro::Task<std::optional<std::int64_t>> DiskScanner::freeDiskBytes()
{
    std::optional<std::int64_t> free;
    try {
        // The probe may throw, and an exception is treated like an unknown amount of free space.
        free = m_probe(m_folder.string());
    } catch (const std::exception &error) {
        m_log.debug("free-space probe failed for " + m_folder.string(), ErrorInfo(error));
        free.reset();
    }
    // A negative number is taken as unknown. Zero is kept, because a full volume is a real answer.
    if (free && *free < 0)
        free.reset();
    co_return free;
}

StorageUsage DiskScanner::measure(const fs::path &folder, std::vector<Note> &notes,
                                  const FolderReadFault &readFault)
{
    StorageUsage usage;
    std::error_code code;
    // A folder that does not exist, or is not a directory, gives zero usage without a note, so a
    // data folder not yet created is no warning.
    if (!fs::is_directory(folder, code))
        return usage;
    code = readFaultOf(readFault, folder);
    fs::directory_iterator it;
    if (!code)
        it = fs::directory_iterator(folder, code);
    for (const fs::directory_iterator end; !code && it != end; it.increment(code)) {
        const auto bucket = storageBucketOf(it->path().filename().string());
        // Unknown entries are sized like the rest, so a stat failure there is logged too.
        const auto bytes = entryBytes(*it, notes, readFault);
        // Entries of the same bucket add up: two of 300 and 200 bytes leave 500 in its field. An
        // entry without a bucket is left out of the usage.
        if (bucket)
            *bucketSum(usage, *bucket) += bytes;
    }
    // Only a failure to list the top folder itself ends up here. A directory below it that breaks
    // off has added its own warning, and the loop has gone on to the next entry.
    if (code)
        notes.push_back({LogLevel::Warning,
                         "Storage scan failed mid-iteration; returning partial result",
                         errorOf(code)});
    return usage;
}

} // namespace zavro
