/*
 * Runs the scanner over real temporary folders and compares the byte sums per bucket, the warnings
 * it logs and the free-space figure. Files of known size are written first, then a scan is awaited
 * and its usage compared. Two injected callbacks stand in for conditions that are hard to stage:
 * one supplies the free space, the other is asked about a folder and may report an error for it.
 * Log checks read the process-wide history, so those tests clear it before scanning.
 */
#include "data/services/budget/disk_scanner.h"

#include "core/log/log_hub.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <filesystem>
#include <fstream>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <thread>

using namespace zavro;
using namespace zavro::test;
namespace fs = std::filesystem;

namespace {

// Creates the parent folders first, since opening an output stream doesn't create them. The
// content is filler; the tests count only its length.
void writeFile(const fs::path &path, std::size_t bytes)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
}

// Matches key, level and the full message text, so a change of wording in the scanner fails the
// test. It searches the entire history, including records left by earlier scans unless cleared.
bool scannerLogged(LogLevel level, const std::string &message)
{
    for (const auto &record : LogHub::instance().history())
        if (record.key == "DiskScanner" && record.level == level && record.message == message)
            return true;
    return false;
}

} // namespace

TEST(DiskScanner, CountsEachTopLevelEntryInItsBucketAndFollowsNoLink)
{
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    // A sibling of the temporary folder, named after it to stay unique. It has to lie outside the
    // scanned root so that its file can be reached only through the links.
    const fs::path outside = fs::path(dir.path().toStdString()) / ".." /
                             (fs::path(dir.path().toStdString()).filename().string() + "-outside");
    struct Entry
    {
        const char *path;
        std::size_t bytes;
    };
    // The expected sums follow from these sizes: downloads 1000 + 24 = 1024, logs 50 + 5 = 55. The
    // entries of 100000 bytes are large enough that counting a single one would show in any
    // bucket.
    const Entry entries[] = {
        {"media_downloads/m1/hlsHevc/seg0.ts", 1000},
        {"media_downloads/v2/o/1/t/0/0.ts", 24},
        {"zavro_db.sqlite", 4096},
        {"zavro_db.sqlite-wal", 100},
        {"zavro_db.sqlite-shm", 10},
        {"zavro_db.sqlite-journal", 1},
        {"media_cache/a", 7},
        {"cache/b", 8},
        {"error_report_backlog/r.json", 9},
        {"logs/zavro.log", 50},
        {"logs/old/zavro.1.log", 5},
        // Housekeeping of the logs and unknown entries count nowhere.
        {".zavro-logs.lock", 100000},
        {"boot_recovery.log", 100000},
        {"boot_recovery.log.old", 100000},
        {"unknown.bin", 100000},
        {"unknown_dir/x", 100000},
    };
    for (const auto &entry : entries)
        writeFile(root / entry.path, entry.bytes);
    // A link inside a bucket, to a large file outside: it counts nothing, and neither does what
    // it leads to.
    writeFile(outside / "big", 1 << 20);
    // Both kinds of link are covered, one to a folder and one to a file, each in a different
    // bucket. The 1 MiB target would swamp either sum if it were followed.
    fs::create_directory_symlink(outside, root / "media_downloads" / "elsewhere");
    fs::create_symlink(outside / "big", root / "logs" / "big.log");

    DiskScanner scanner(root);
    const auto usage = runTask(scanner.scan());
    EXPECT_EQ(usage, (StorageUsage{.downloadsBytes = 1024,
                                   .databaseBytes = 4096 + 100 + 10 + 1,
                                   .cacheBytes = 7 + 8 + 9,
                                   .logsBytes = 55}));
    // The temporary folder removes only itself, so its sibling has to be deleted by hand.
    fs::remove_all(outside);
}

TEST(DiskScanner, AMissingFolderIsFourZerosWithoutAWarning)
{
    QTemporaryDir dir;
    // Without this, a warning from an earlier test in the same process would fail the loop below.
    LogHub::instance().clearHistory();
    DiskScanner scanner(fs::path(dir.path().toStdString()) / "absent");
    EXPECT_EQ(runTask(scanner.scan()), StorageUsage{});
    for (const auto &record : LogHub::instance().history())
        EXPECT_FALSE(record.key == "DiskScanner" && record.level >= LogLevel::Warning)
            << record.message;
}

TEST(DiskScanner, AnUnreadableFolderKeepsWhatWasSummedBeforeIt)
{
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    writeFile(root / "logs" / "a.log", 10);
    writeFile(root / "zavro_db.sqlite", 40);
    writeFile(root / "media_downloads" / "locked" / "seg.ts", 10);
    writeFile(root / "media_downloads" / "open.ts", 30);
    struct Case
    {
        const char *name;
        fs::path unreadable;
        /// The buckets that stay whole; the downloads are checked apart.
        std::int64_t logsBytes;
        std::int64_t databaseBytes;
        // An upper bound, not an exact sum: directory iteration has no fixed order, so the 30
        // bytes of open.ts may come before or after the locked folder and the result may be 30 or
        // 0.
        std::int64_t mostDownloadsBytes;
        std::string warning;
    };
    const Case cases[] = {
        {"the data folder itself", root, 0, 0, 0,
         "Storage scan failed mid-iteration; returning partial result"},
        {"a top-level folder", root / "media_downloads", 10, 40, 0,
         "Directory scan failed for " + (root / "media_downloads").string()},
        // The walk stops at the folder it cannot enter; what came before it stays counted.
        {"a folder inside one", root / "media_downloads" / "locked", 10, 40, 30,
         "Directory scan failed for " + (root / "media_downloads").string()},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        LogHub::instance().clearHistory();
        // The error is simulated for exactly one path, leaving the real permissions alone, so the
        // outcome doesn't depend on the user running the test. The empty second argument leaves
        // the free-space probe at its default.
        DiskScanner scanner(root, {}, [&c](const fs::path &folder) {
            return folder == c.unreadable ? std::make_error_code(std::errc::permission_denied)
                                          : std::error_code{};
        });
        const auto usage = runTask(scanner.scan());
        EXPECT_EQ(usage.logsBytes, c.logsBytes);
        EXPECT_EQ(usage.databaseBytes, c.databaseBytes);
        EXPECT_LE(usage.downloadsBytes, c.mostDownloadsBytes);
        // For the nested case the warning names the top-level folder, media_downloads, and not the
        // locked folder inside it.
        EXPECT_TRUE(scannerLogged(LogLevel::Warning, c.warning));
    }
}

TEST(DiskScanner, TheFreeSpaceIsNoneWhenTheProbeCannotTell)
{
    struct Case
    {
        const char *name;
        FreeSpaceProbe probe;
        std::optional<std::int64_t> free;
    };
    // Zero is a valid figure and must stay distinct from none. A negative figure and an exception
    // both become none, so the exception must not escape from the task.
    const Case cases[] = {
        {"a figure", [](const std::string &) { return std::optional<std::int64_t>{12345}; }, 12345},
        {"zero", [](const std::string &) { return std::optional<std::int64_t>{0}; }, 0},
        {"none", [](const std::string &) { return std::optional<std::int64_t>{}; }, std::nullopt},
        {"negative", [](const std::string &) { return std::optional<std::int64_t>{-1}; },
         std::nullopt},
        {"throws",
         [](const std::string &) -> std::optional<std::int64_t> {
             throw std::runtime_error("statvfs failed");
         },
         std::nullopt},
    };
    QTemporaryDir dir;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        DiskScanner scanner(dir.path().toStdString(), c.probe);
        EXPECT_EQ(runTask(scanner.freeDiskBytes()), c.free);
    }
    // The default probe asks the volume the folder is on.
    DiskScanner real(dir.path().toStdString());
    const auto free = runTask(real.freeDiskBytes());
    ASSERT_TRUE(free);
    // The real figure varies by machine, so only its presence and sign are checked.
    EXPECT_GT(*free, 0);
}

TEST(DiskScanner, WalksOffTheCallingThread)
{
    QTemporaryDir dir;
    const fs::path root = dir.path().toStdString();
    writeFile(root / "media_downloads" / "m" / "HlsH264" / "0.ts", 188);
    const auto caller = std::this_thread::get_id();
    std::vector<std::thread::id> walkers;
    std::mutex guard;
    // The callback serves here only to record which thread walks; it returns no error, so the scan
    // runs in full. It is called off the test's thread, hence the lock around the vector.
    DiskScanner scanner(root, {}, [&](const fs::path &) {
        const std::lock_guard lock(guard);
        walkers.push_back(std::this_thread::get_id());
        return std::error_code{};
    });
    EXPECT_EQ(runTask(scanner.scan()).downloadsBytes, 188);
    // An empty list would let the loop below pass without comparing anything.
    ASSERT_FALSE(walkers.empty());
    for (const auto &walker : walkers)
        EXPECT_NE(walker, caller);
}
