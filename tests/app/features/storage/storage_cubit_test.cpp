/*
 * Checks how StorageCubit merges the session list and the folder's total into one state, and when
 * it lets a deletion through. The cubit tests script a FakeLocalStorage and build the cubit from
 * its services(); apart from the test of the unloaded state they call start() and wait with
 * runUntil, since loading is asynchronous. Later failures are pushed in with publish(), and hold()
 * and release() stretch a deletion so that others can overlap it.
 */
#include "app/features/storage/storage_cubit.h"

#include "app/shared/views/lists/named_rows_model.h"
#include "data/services/zavro_db/db_failure.h"
#include "tests/fakes/fake_local_storage.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cerrno>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

LocalSessionEntry storageEntry(const std::string &id, std::int64_t bytes)
{
    return LocalSessionEntry{.sessionId = id,
                             .title = "Game " + id,
                             .mediaCount = 1,
                             .totalBytes = bytes,
                             .isComplete = true};
}

// Null while the state is loading or failed. The pointer aims into the cubit's own state, so fetch
// it again after a change instead of keeping it.
const StorageData *loadedData(const StorageCubit &cubit)
{
    const auto *loaded = std::get_if<LoadableLoaded<StorageData>>(&cubit.state());
    return loaded ? &loaded->data : nullptr;
}

} // namespace

// Orphans are the total minus the sum of the entries: 3500 - (1000 + 2000) = 500. In the last case
// 3000 - 4000 would be -1000 and is cut off at 0.
TEST(StorageData, OrphanedBytesAreWhatNoEntryAccountsForAndNeverNegative)
{
    struct Case
    {
        std::vector<LocalSessionEntry> entries;
        std::int64_t total;
        std::int64_t orphans;
    };
    const Case cases[] = {
        {{}, 0, 0},
        {{}, 5000, 5000},
        {{storageEntry("a", 1000), storageEntry("b", 2000)}, 3500, 500},
        {{storageEntry("a", 1000), storageEntry("b", 2000)}, 3000, 0},
        // The entries claim more than the folder holds (files went meanwhile).
        {{storageEntry("a", 4000)}, 3000, 0},
    };
    for (const auto &c : cases)
        EXPECT_EQ((StorageData{c.entries, c.total}).orphanBytes(), c.orphans) << c.total;
}

TEST(StorageCubit, CombinesTheListWithTheTotalAndShowsAStreamFailure)
{
    auto storage = std::make_shared<FakeLocalStorage>();
    storage->entries = {storageEntry("a", 1024), storageEntry("b", 2048)};
    storage->total = 4096;
    StorageCubit cubit(storage->services());
    EXPECT_TRUE(cubit.loading());
    cubit.start();
    // A second start() must not subscribe again, which is why watches stays at 1 below.
    cubit.start();
    ASSERT_TRUE(runUntil([&] { return cubit.loaded(); }));
    EXPECT_EQ(storage->watches, 1);
    EXPECT_EQ(*loadedData(cubit), (StorageData{storage->entries, 4096}));
    // A KB is 1024 bytes here: 4096 gives 4.0, and the 4096 - 3072 bytes that no entry claims give
    // 1.0.
    EXPECT_EQ(cubit.totalText(), "4.0 KB");
    EXPECT_EQ(cubit.orphanText(), "1.0 KB");
    EXPECT_EQ(cubit.entries()->count(), 2);

    // The failure replaces the loaded state within publish() itself, so no wait is needed before
    // the checks.
    storage->publish(Failure::unknown("disk gone"));
    EXPECT_TRUE(cubit.failed());
    EXPECT_EQ(cubit.failureText(), "disk gone");
}

// The database's failures carry SQLite's English words; the page shows the App's own text for
// them in the App's language (German without a translator), and a full disk as the full disk it
// is.
TEST(StorageCubit, ShowsTheDatabasesFailuresInTheAppsOwnWords)
{
    struct Case
    {
        Failure failure;
        const char *shown;
    };
    // The second and fourth cases share SQLITE_IOERR and the same message; the system errno
    // decides. ENOSPC reads as a full disk, EIO as a general database error.
    const Case cases[] = {
        {databaseFailure(SQLITE_FULL, SQLITE_FULL, 0, "database or disk is full"), "Speicher voll"},
        {databaseFailure(SQLITE_IOERR, SQLITE_IOERR_WRITE, ENOSPC, "disk I/O error"),
         "Speicher voll"},
        {databaseFailure(SQLITE_CORRUPT, SQLITE_CORRUPT, 0, "database disk image is malformed"),
         "Die lokale Datenbank konnte nicht gelesen oder geschrieben werden."},
        {databaseFailure(SQLITE_IOERR, SQLITE_IOERR_READ, EIO, "disk I/O error"),
         "Die lokale Datenbank konnte nicht gelesen oder geschrieben werden."},
    };
    for (const auto &c : cases) {
        auto storage = std::make_shared<FakeLocalStorage>();
        StorageCubit cubit(storage->services());
        cubit.start();
        ASSERT_TRUE(runUntil([&] { return cubit.loaded(); }));
        storage->publish(c.failure);
        ASSERT_TRUE(cubit.failed());
        EXPECT_EQ(cubit.failureText().toStdString(), c.shown) << c.failure.toString();
    }
}

TEST(StorageCubit, AFailingTotalCountsAsNothingSoNothingCanBeDeletedAtOnce)
{
    auto storage = std::make_shared<FakeLocalStorage>();
    storage->entries = {storageEntry("a", 1024)};
    // The list alone is enough to reach the loaded state.
    storage->totalFails = true;
    StorageCubit cubit(storage->services());
    cubit.start();
    ASSERT_TRUE(runUntil([&] { return cubit.loaded(); }));
    EXPECT_EQ(loadedData(cubit)->totalBytes, 0);
    // hasTotal() tells a failed total from a real 0, and the orphan text stays empty instead of
    // showing a size.
    EXPECT_FALSE(cubit.hasTotal());
    EXPECT_EQ(cubit.orphanText(), "");
}

TEST(StorageCubit, IgnoresADeletionWhileOneRunsAndRereadsTheListAfterwards)
{
    auto storage = std::make_shared<FakeLocalStorage>();
    storage->entries = {storageEntry("a", 1000), storageEntry("b", 2000)};
    storage->total = 3000;
    StorageCubit cubit(storage->services());
    cubit.start();
    ASSERT_TRUE(runUntil([&] { return cubit.loaded(); }));

    // Holding the storage keeps the first deletion running while the next two requests arrive.
    storage->hold();
    cubit.removeSession("a");
    EXPECT_TRUE(cubit.mutating());
    // Requests made during a deletion are dropped, not queued: after the release only "a" is gone.
    cubit.removeAll();
    cubit.removeSession("b");
    storage->release();
    ASSERT_TRUE(runUntil([&] { return !cubit.mutating(); }));
    EXPECT_EQ(storage->deleted, std::vector<std::string>{"a"});
    EXPECT_EQ(storage->deleteAllCalls, 0);
    // The deletion emitted nothing: the page read the list afresh.
    EXPECT_EQ(*loadedData(cubit), (StorageData{{storageEntry("b", 2000)}, 2000}));

    auto all = cubit.deleteAll();
    // The task ends after the list has been read again, so the state can be checked without
    // runUntil.
    runTask(std::move(all));
    EXPECT_EQ(storage->deleteAllCalls, 1);
    EXPECT_EQ(*loadedData(cubit), (StorageData{{}, 0}));
    EXPECT_FALSE(cubit.mutating());
}

TEST(StorageCubit, NothingIsDeletedBeforeTheListIsLoaded)
{
    auto storage = std::make_shared<FakeLocalStorage>();
    StorageCubit cubit(storage->services());
    // Without start() the state stays loading, and deleteAll() finishes without reaching the
    // storage.
    auto task = cubit.deleteAll();
    runTask(std::move(task));
    EXPECT_EQ(storage->deleteAllCalls, 0);
    EXPECT_TRUE(cubit.loading());
}
