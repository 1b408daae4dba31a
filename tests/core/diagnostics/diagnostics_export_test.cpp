/*
 * Starts a log writer in a temporary directory, exports its logs to a zip archive and reads that
 * archive back with libzip to check the metadata and the log text. A fixed clock makes the
 * proposed file name predictable. A second, separate test checks by name alone which support
 * entries count as log housekeeping.
 */
#include "core/diagnostics/diagnostics_export.h"

#include "core/disk/support_entries.h"
#include "core/log/persistent_log_writer.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>
#include <zip.h>

#include <QTemporaryDir>

#include <filesystem>

using namespace zavro;
using namespace std::chrono;

namespace {

// Puts the Result into an optional, which has an empty state even where the Result has no default
// constructor; the caller unwraps it with * after runTask.
template <typename T>
QCoro::Task<std::optional<Result<T>>> diagnosticsOptionalResult(QCoro::Task<Result<T>> task)
{
    co_return co_await std::move(task);
}

// Gives an empty string if the archive cannot be opened or has no such member; parsing that as
// JSON then throws and fails the test.
std::string member(const std::string &archivePath, const char *name)
{
    int error = 0;
    zip_t *archive = zip_open(archivePath.c_str(), ZIP_RDONLY, &error);
    if (!archive)
        return {};
    zip_stat_t stat;
    std::string content;
    // The entry's size is needed first, because zip_fread fills a buffer that must already be
    // large enough.
    if (zip_stat(archive, name, 0, &stat) == 0) {
        content.resize(stat.size);
        zip_file_t *file = zip_fopen(archive, name, 0);
        zip_fread(file, content.data(), stat.size);
        zip_fclose(file);
    }
    zip_close(archive);
    return content;
}

} // namespace

TEST(DiagnosticsExport, ProposesADatedNameAndWritesTheMetadataFirst)
{
    // Noon UTC on 10 March 2024, so time zones less than twelve hours from UTC have the same date.
    const system_clock::time_point now{milliseconds(1710072000000)};
    EXPECT_EQ(DiagnosticsExport::proposedFileName(now), "zavro-diagnose-2024-03-10.zip");

    QTemporaryDir dir;
    PersistentLogWriter::Options options;
    options.clock = [now] { return now; };
    options.timers = false;
    auto started = *test::runTask(diagnosticsOptionalResult(
        PersistentLogWriter::start(dir.path().toStdString() + "/support", {}, std::move(options))));
    ASSERT_TRUE(started.ok());
    auto writer = std::move(started).value();
    writer->log("info", "Lifecycle", "ready");

    DiagnosticsExport exporter(*writer, {"1.4.0", "abc123", "linux", "Debian 12", "production"});
    const std::string target =
        dir.path().toStdString() + "/" + DiagnosticsExport::proposedFileName(now);
    ASSERT_TRUE(test::runTask(exporter.exportTo(target)).ok());

    // ordered_json keeps the members in file order; plain json would sort them by name and the
    // order check below would be lost.
    const auto diagnostics = nlohmann::ordered_json::parse(member(target, "diagnostics.json"));
    std::vector<std::string> keys;
    for (const auto &[key, value] : diagnostics.items())
        keys.push_back(key);
    EXPECT_EQ(keys, (std::vector<std::string>{"version", "gitRevision", "platform", "osVersion",
                                              "environment", "run", "droppedEntries", "writeError",
                                              "workerRestarts", "bytes", "files", "from", "to",
                                              "exportedAt", "includedFiles", "rotatedDuringExport",
                                              "incompleteLastLines", "maxBytes", "retentionDays"}));
    EXPECT_EQ(diagnostics["run"], writer->run());
    // Has to stop the test on a mismatch, since the next line reads element 0.
    ASSERT_EQ(diagnostics["includedFiles"].size(), 1u);
    // The part's name comes from the metadata, so this also shows that includedFiles names real
    // members of the archive.
    const auto part = member(target, diagnostics["includedFiles"][0].get<std::string>().c_str());
    EXPECT_NE(part.find("\"message\":\"ready\""), std::string::npos);
}

TEST(SupportEntries, LeavesTheLogHousekeepingOutOfTheDiskScan)
{
    EXPECT_TRUE(isLogHousekeepingEntry(".zavro-logs.lock"));
    EXPECT_TRUE(isLogHousekeepingEntry("boot_recovery.log"));
    EXPECT_TRUE(isLogHousekeepingEntry("boot_recovery.log.old"));
    EXPECT_FALSE(isLogHousekeepingEntry("logs"));
    EXPECT_FALSE(isLogHousekeepingEntry("media_downloads"));
}
