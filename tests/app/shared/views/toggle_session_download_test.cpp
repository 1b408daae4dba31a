/*
 * Runs toggleSessionDownload against a scripted container and a scripted storage-full sheet. The
 * fakes get their answers before the coroutine starts, and afterwards the tests compare how often
 * the download was toggled, which sheets came up and what the outcome reports. The callback passed
 * last tells the function whether its view is still there, and it is consulted between a refused
 * toggle and the sheet.
 */
#include "app/shared/views/downloads/toggle_session_download.h"
#include "tests/fakes/fake_session_download_container.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

using namespace zavro;
using namespace zavro::test;

namespace {

TEST(ToggleSessionDownload, ARefusalForLackOfRoomGetsOneSheetAndAtMostOneRetry)
{
    const auto budget = Failure::storageBudgetExceeded(100);
    const auto disk = Failure::diskNearFull();
    struct Case
    {
        const char *name;
        // What successive toggles return. The "still no room" case holds a success that must stay
        // unused: a third toggle would raise the count above 2.
        std::vector<Result<void>> answers;
        // True means space was freed and a retry is worthwhile, false that the sheet led to
        // nothing. Cases that expect no sheet still say true, so a sheet shown by mistake would
        // also cause a visible retry.
        std::deque<bool> sheetAnswers;
        // Counts the first attempt too, so 2 means one retry.
        int toggles;
        std::vector<FailureKind> sheets;
        bool succeeded;
    };
    const Case cases[] = {
        {"room at once", {Result<void>{}}, {}, 1, {}, true},
        {"dismissed sheet: no retry",
         {budget},
         {false},
         1,
         {FailureKind::StorageBudgetExceeded},
         false},
        {"freed space: the retry succeeds",
         {budget, Result<void>{}},
         {true},
         2,
         {FailureKind::StorageBudgetExceeded},
         true},
        {"still no room: a second sheet and nothing after it",
         {budget, budget, Result<void>{}},
         {true, true},
         2,
         {FailureKind::StorageBudgetExceeded, FailureKind::StorageBudgetExceeded},
         false},
        {"a full disk shows the dialog, which frees nothing",
         {disk},
         {false},
         1,
         {FailureKind::DiskNearFull},
         false},
        {"the retry fails otherwise: no second sheet",
         {budget, Failure::network()},
         {true},
         2,
         {FailureKind::StorageBudgetExceeded},
         false},
        {"mobile data needs no sheet",
         {Failure::mobileDataDownloadBlocked()},
         {true},
         1,
         {},
         false},
        {"any other failure needs no sheet", {Failure::network()}, {true}, 1, {}, false},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        FakeSessionDownloadContainerFactory factory;
        auto downloads = factory.downloads;
        downloads->state.add(SessionDownloadState{SessionDownloadView{}});
        downloads->toggleAnswers.assign(c.answers.begin(), c.answers.end());
        auto sheet = std::make_shared<FakeStorageFullSheet>();
        sheet->answers = c.sheetAnswers;
        auto container = factory.create("team", "s1");

        const auto outcome =
            runTask(toggleSessionDownload(container.get(), sheet, [] { return true; }));

        EXPECT_EQ(downloads->toggles, c.toggles);
        EXPECT_EQ(sheet->shown, c.sheets);
        EXPECT_EQ(outcome.result.ok(), c.succeeded);
        EXPECT_EQ(outcome.sheetsShown, static_cast<int>(c.sheets.size()));
    }
}

TEST(ToggleSessionDownload, AViewThatWentAwayShowsNoSheetAndRetriesNothing)
{
    FakeSessionDownloadContainerFactory factory;
    auto downloads = factory.downloads;
    downloads->state.add(SessionDownloadState{SessionDownloadView{}});
    downloads->toggleAnswers = {Failure::storageBudgetExceeded(1)};
    auto sheet = std::make_shared<FakeStorageFullSheet>();
    // The sheet would agree to a retry if it were asked, so one toggle and no sheet can only come
    // from the callback returning false.
    sheet->answers = {true};
    auto container = factory.create("team", "s1");
    runTask(toggleSessionDownload(container.get(), sheet, [] { return false; }));
    EXPECT_EQ(downloads->toggles, 1);
    EXPECT_TRUE(sheet->shown.empty());
}

} // namespace
