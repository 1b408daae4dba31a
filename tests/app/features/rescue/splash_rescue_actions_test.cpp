/*
 * Runs the rescue actions and the scanner on real files in a temporary folder. Each test fills the
 * data directory, runs one or more actions, and compares the freed bytes, the files left and the
 * lines in the recovery log. The actions get a coordinate function that either runs the cleanup or
 * refuses it, which stands for the log lock being free or taken.
 */
#include "app/features/rescue/splash_rescue_actions.h"

#include "app/features/rescue/splash_rescue_scanner.h"
#include "core/result/failure.h"
#include "tests/app/features/rescue/rescue_test_dir.h"
#include "tests/support/run_task.h"

#include <gmock/gmock.h>

using namespace zavro;
using namespace zavro::test;
using testing::ElementsAre;

namespace {

// The action is taken by value, so it lives in the coroutine frame for as long as the task is
// suspended.
QCoro::Task<RescueActionResult> runDirectly(RescueAction action)
{
    co_return co_await action();
}

QCoro::Task<RescueActionResult> refuse(RescueAction)
{
    throw FailureException(Failure::unknown("the log lock is held by another process"));
    // Never reached, but it makes this function a coroutine: the exception is kept in the task and
    // comes out at the co_await, not at the call.
    co_return RescueActionResult{};
}

class SplashRescueActionsTest : public RescueTestDir
{
protected:
    SplashRescueActions actions(RescueCoordinate coordinate = runDirectly)
    {
        return SplashRescueActions(data(), m_log, std::move(coordinate),
                                   [this](std::exception_ptr e) { m_errors.push_back(e); });
    }
    StorageUsageReport scan()
    {
        // The temporary scanner lives to the end of the full expression, so it is still there
        // while runTask waits for the scan.
        return runTask(SplashRescueScanner(data(), [this](std::exception_ptr e) {
                           m_errors.push_back(e);
                       }).scan());
    }

    /// Every kind of entry the rescue knows, the protected files and one it does not know.
    void fillEverything()
    {
        file("media_downloads/session_1/seg_1.ts", 100);
        file("media_downloads/session_1/nested/seg_2.ts", 50);
        file("zavro_db.sqlite", 30);
        file("zavro_db.sqlite-wal", 5);
        file("media_cache/a", 7);
        file("cache/b", 3);
        file("error_report_backlog/report.json", 2);
        file("logs/zavro-1.jsonl", 11);
        // The next three sit inside the data directory and must survive a reset. Their large size
        // makes any total that counts them stand out.
        file(".zavro-logs.lock", 1000);
        file("boot_recovery.log", 1000);
        file("boot_recovery.log.old", 1000);
        file("something_else/big", 500);
    }
};

} // namespace

TEST_F(SplashRescueActionsTest, MeasuresEachKnownNameIntoItsBucketAndSkipsTheRest)
{
    fillEverything();
    // Videos are 100 + 50, the database 30 + 5 with its side file, and the cache 7 + 3 + 2, as the
    // report backlog counts as cache.
    EXPECT_EQ(scan(), (StorageUsageReport{.videos = 150, .database = 35, .cache = 12, .logs = 11}));
    EXPECT_TRUE(m_errors.empty());
}

TEST_F(SplashRescueActionsTest, AMissingDataDirectoryMeasuresNothingAndResetsNothing)
{
    EXPECT_EQ(scan(), StorageUsageReport{});
    EXPECT_EQ(runTask(actions().nuke()), (RescueActionResult{0, true}));
    // The line can be written without a data directory because the log lies beside it. The noop
    // mark tells this case from a reset that found files.
    EXPECT_THAT(recoveryLines(), ElementsAre("nuke bytes=0 ok=true noop=true"));
}

TEST_F(SplashRescueActionsTest,
       ResetDeletesEverythingButTheHousekeepingFilesAndCountsUnknownEntries)
{
    fillEverything();
    const auto result = runTask(actions().nuke());
    // That is 708 bytes: the 208 the scanner knows plus 500 of the unknown entry, without the 3000
    // of the kept files.
    EXPECT_EQ(result, (RescueActionResult{150 + 35 + 12 + 11 + 500, true}));
    EXPECT_TRUE(exists(".zavro-logs.lock"));
    EXPECT_TRUE(exists("boot_recovery.log"));
    EXPECT_TRUE(exists("boot_recovery.log.old"));
    for (const auto *gone :
         {"media_downloads", "zavro_db.sqlite", "zavro_db.sqlite-wal", "media_cache", "cache",
          "error_report_backlog", "logs", "something_else"})
        EXPECT_FALSE(exists(gone)) << gone;
    EXPECT_THAT(recoveryLines(), ElementsAre("nuke bytes=708 ok=true"));
    EXPECT_EQ(scan(), StorageUsageReport{});
}

TEST_F(SplashRescueActionsTest, ClearCacheDeletesCachesBacklogAndLogsOnly)
{
    fillEverything();
    // The 12 bytes of cache and backlog plus 11 of logs.
    EXPECT_EQ(runTask(actions().clearCache()), (RescueActionResult{23, true}));
    EXPECT_EQ(scan(), (StorageUsageReport{.videos = 150, .database = 35}));
    EXPECT_TRUE(exists("something_else/big"));
    EXPECT_THAT(recoveryLines(), ElementsAre("cleared cache bytes=23 ok=true"));
}

TEST_F(SplashRescueActionsTest, DeletingDownloadsRemovesTheDownloadFolderWithoutCoordinate)
{
    fillEverything();
    // The downloads hold no log file, so the action runs even while the log lock is taken.
    EXPECT_EQ(runTask(actions(refuse).deleteDownloads()), (RescueActionResult{150, true}));
    EXPECT_FALSE(exists("media_downloads"));
    EXPECT_TRUE(exists("zavro_db.sqlite"));
    EXPECT_THAT(recoveryLines(), ElementsAre("deleted downloads bytes=150 ok=true"));
}

TEST_F(SplashRescueActionsTest, ADownloadsEntryThatIsAFileIsMeasuredButNotDeleted)
{
    // A plain file under the folder's name: the scan goes by name and counts it, while the
    // deletion handles a folder only, so it frees nothing and still reports success.
    file("media_downloads", 40);
    EXPECT_EQ(scan().videos, 40);
    EXPECT_EQ(runTask(actions().deleteDownloads()), (RescueActionResult{0, true}));
    EXPECT_TRUE(exists("media_downloads"));
}

TEST_F(SplashRescueActionsTest, ARefusedCoordinationFreesNothingAndRecordsWhy)
{
    fillEverything();
    auto refused = actions(refuse);
    // Clearing the cache and resetting both go through the coordinate function, so its exception
    // becomes a failed result and one log line each, before any file is touched.
    EXPECT_EQ(runTask(refused.clearCache()), (RescueActionResult{0, false}));
    EXPECT_EQ(runTask(refused.nuke()), (RescueActionResult{0, false}));
    EXPECT_TRUE(exists("logs/zavro-1.jsonl"));
    EXPECT_TRUE(exists("zavro_db.sqlite"));
    EXPECT_THAT(recoveryLines(), ElementsAre("cleanup_failed kind=UnknownFailure",
                                             "cleanup_failed kind=UnknownFailure"));
}
