/*
 * Drives the database class against real SQLite files in temporary folders, from the first open
 * through writes, transactions, watches and closing to the durability the App runs with.
 * Statements are tasks that give a Result, so a test can start several, or start one inside a
 * transaction, and then check in which order they took effect. The fixture opens a small person
 * schema and counts migration runs, which shows how often the file was really opened. Where a test
 * must look at the file or lock it from outside, it uses a plain SQLite connection on the same
 * path.
 */
#include "data/services/zavro_db/zavro_db.h"

#include "bench/app_store.h"
#include "data/services/zavro_db/db_connection.h"
#include "data/services/zavro_db/db_failure.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "tests/data/services/zavro_db/person_table.h"
#include "tests/data/services/zavro_db/scoped_permission_checks.h"
#include "tests/support/run_task.h"

#include <SQLiteCpp/Database.h>
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <QCoreApplication>
#include <QCoroTimer>
#include <QTemporaryDir>
#include <QTimer>

#include <atomic>
#include <filesystem>
#include <fstream>
#include <future>

using namespace zavro;
using zavro::test::DbPerson;
using zavro::test::personTable;
using zavro::test::PersonTableCompanion;
using zavro::test::runTask;

namespace {

// A fixed instant, 2024-03-01T10:00:00Z, so that rows can be compared whole and the printed form
// has a known text.
DbDateTime someTime()
{
    return DbDateTime::utc(DbInstant{std::chrono::seconds{1709287200}});
}

// Sets just the two columns an insert must have here. The id, note, active flag and token stay
// absent, so the table supplies them: the active flag becomes true and the note and token null.
ColumnValues person(const std::string &name)
{
    PersonTableCompanion record;
    record.name = name;
    record.createdAt = someTime();
    return record.toColumns().value();
}

// A file that cannot be opened reads as an empty string. The case of a folder without the file
// relies on this: empty before and empty after means no file with content appeared.
std::string fileBytes(const std::string &path)
{
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

std::function<Result<DbPerson>(const SqlRow &)> readPerson()
{
    return [](const SqlRow &row) { return DbPerson::fromRow(row); };
}

// Gives each test its own folder and counts the migrations of the databases it opens. The
// migration captures the fixture, so a database from open() must not outlive it; the tests keep
// theirs in local variables.
class ZavroDbTest : public testing::Test
{
protected:
    // The two folders do not exist at the start, so the first open must create them as well as the
    // file.
    std::string path() const { return m_dir.filePath("nested/dir/zavro_db.sqlite").toStdString(); }

    // Without an argument each call uses the same path, so calling it twice in a test gives two
    // connections to one file, or a reopening once the first is gone.
    std::unique_ptr<ZavroDb> open(std::string filePath = {})
    {
        return std::make_unique<ZavroDb>(filePath.empty() ? path() : filePath,
                                         [this](SQLite::Database &db) {
                                             ++m_migrations;
                                             return test::migratePersonSchema(db);
                                         });
    }

    // Ordering by id gives the names in the order of insertion. A failed select is reported as a
    // test failure and then read as an empty list, since a function with a return value cannot use
    // the ASSERT macros.
    std::vector<std::string> names(ZavroDb &db)
    {
        const auto rows =
            runTask(db.select<DbPerson>("SELECT * FROM people ORDER BY id", {}, readPerson()));
        EXPECT_TRUE(rows.ok());
        std::vector<std::string> out;
        for (const auto &p : rows.valueOrNull().value_or(std::vector<DbPerson>{}))
            out.push_back(p.name);
        return out;
    }

    QTemporaryDir m_dir;
    // Atomic, because the migration may count on a different thread from the one that reads the
    // number.
    std::atomic<int> m_migrations = 0;
};

} // namespace

TEST_F(ZavroDbTest, TwoFirstStatementsAtOnceOpenOnceAndCreateTheFileWithForeignKeysOn)
{
    auto db = open();
    EXPECT_EQ(m_migrations, 0); // constructing touches no file
    // Both tasks are made before either is waited for, so the two statements compete for the first
    // open. Two opens would run the migration twice and make the count below 2.
    auto first = db->customSelect("PRAGMA foreign_keys");
    auto second = db->insert(personTable(), person("Ada"));
    const auto keys = runTask(std::move(first));
    const auto inserted = runTask(std::move(second));
    ASSERT_TRUE(keys.ok()) << keys.failure().toString();
    ASSERT_TRUE(inserted.ok()) << inserted.failure().toString();
    // SQLite has foreign keys off by default on each new connection, so the 1 shows that opening
    // turned them on before the first statement ran.
    EXPECT_EQ(keys.value().at(0).values().at(0), SqlValue{std::int64_t{1}});
    EXPECT_EQ(m_migrations, 1);
    EXPECT_EQ(names(*db), std::vector<std::string>{"Ada"});
    EXPECT_EQ(m_migrations, 1);
}

TEST_F(ZavroDbTest, AFailedOpenNamesItsReasonLeavesTheVersionAndIsTriedAgain)
{
    // A regular file where the directory should be.
    const auto blocked = m_dir.filePath("blocked").toStdString();
    // The temporary stream closes at the end of this statement, so the file is there before a case
    // tries to use it as a folder.
    std::ofstream(blocked) << "x";
    struct Case
    {
        const char *name;
        std::string path;
        bool migrationFails;
        std::optional<DatabaseUnavailableReason> reason;
    };
    // The last column is the reason expected in the failure's details. An unset path is a failure
    // too, but one without such details, hence nullopt.
    const Case cases[] = {
        {"migration fails", m_dir.filePath("a.sqlite").toStdString(), true,
         DatabaseUnavailableReason::Unreadable},
        {"directory cannot be made", blocked + "/sub/zavro_db.sqlite", false,
         DatabaseUnavailableReason::NotWritable},
        {"path not set", "", false, std::nullopt},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::atomic<int> migrations = 0;
        {
            ZavroDb db(c.path, [&](SQLite::Database &raw) -> Result<void> {
                ++migrations;
                // Done before the failure, so that the rollback has something to undo: were the
                // migration not in a transaction, this table would still be in the file
                // afterwards.
                raw.exec("CREATE TABLE half_done (x)");
                if (c.migrationFails)
                    return Failure::unknown("step 3 failed");
                return {};
            });
            const auto first = runTask(db.customSelect("SELECT 1"));
            ASSERT_FALSE(first.ok());
            const auto *details = first.failure().detailsAs<DatabaseUnavailableDetails>();
            EXPECT_EQ(details ? std::optional(details->reason) : std::nullopt, c.reason);
            // A later statement opens again instead of repeating the old failure.
            const auto later = runTask(db.insert(personTable(), person("Ada")));
            ASSERT_FALSE(later.ok());
            EXPECT_FALSE(later.failure().isSameAs(first.failure()));
            // Two statements make two attempts, so a failing migration has run twice. In the other
            // cases the open fails before the migration is reached.
            EXPECT_EQ(migrations, c.migrationFails ? 2 : 0);
        }
        if (c.migrationFails) {
            // The block above has closed the database by now. SQLiteCpp opens read-only by
            // default, so this looks at the file without creating or changing it.
            SQLite::Database raw(c.path);
            EXPECT_EQ(raw.execAndGet("PRAGMA user_version").getInt(), 0);
            EXPECT_FALSE(raw.tableExists("half_done")); // the migration's work is undone
        }
    }
}

TEST_F(ZavroDbTest, StatementsWaitingForAFailedOpenShareItsFailureAndTheNextOneOpensAgain)
{
    std::atomic<int> migrations = 0;
    std::promise<void> bothQueued;
    auto queued = bothQueued.get_future();
    ZavroDb db(path(), [&](SQLite::Database &raw) -> Result<void> {
        // Holds the first attempt inside the open until both statements have been issued, so that
        // the second one waits for this open instead of starting its own. The wait is limited to
        // five seconds, so a mistake in the order makes the test fail rather than hang.
        if (++migrations == 1) {
            queued.wait_for(std::chrono::seconds{5});
            return Failure::unknown("the first attempt fails");
        }
        return test::migratePersonSchema(raw);
    });
    auto firstTask = db.customSelect("SELECT 1");
    auto secondTask = db.insert(personTable(), person("Ada"));
    bothQueued.set_value();
    const auto first = runTask(std::move(firstTask));
    const auto second = runTask(std::move(secondTask));
    ASSERT_FALSE(first.ok());
    ASSERT_FALSE(second.ok());
    // One attempt answers both statements with the same failure. In the test before this one, the
    // later statement is issued after the failure is known and gets a new failure.
    EXPECT_TRUE(second.failure().isSameAs(first.failure()));
    EXPECT_EQ(migrations, 1);
    const auto again = runTask(db.insert(personTable(), person("Bea")));
    ASSERT_TRUE(again.ok()) << again.failure().toString();
    // Only Bea is there: Ada's insert ended with the failed open and is not repeated when a later
    // open succeeds.
    EXPECT_EQ(names(db), std::vector<std::string>{"Bea"});
    EXPECT_EQ(migrations, 2);
}

TEST_F(ZavroDbTest, AFileThatCannotServeIsRefusedWithItsReasonLeftAsItWasAndUsedOnceRepaired)
{
    const std::string folder = m_dir.filePath("profile").toStdString();
    const std::string file = folder + "/zavro_db.sqlite";
    // Makes a valid database with one row and the given schema version. Version 35 is the App's
    // current one, so those files are refused for their permissions alone, while 99 is above what
    // the App knows.
    const auto writeDatabase = [&](int version) {
        std::filesystem::create_directories(folder);
        SQLite::Database raw(file, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        raw.exec("CREATE TABLE kept (x TEXT); INSERT INTO kept VALUES ('row')");
        raw.exec("PRAGMA user_version = " + std::to_string(version));
    };
    namespace fs = std::filesystem;
    struct Case
    {
        const char *name;
        std::function<void()> prepare;
        DatabaseUnavailableReason reason;
        // Undoes what `prepare` did to the file; none when only a newer program can use it.
        std::function<void()> repair;
    };
    const Case cases[] = {
        {"newer schema", [&] { writeDatabase(99); }, DatabaseUnavailableReason::NewerVersion, {}},
        {"not a database",
         [&] {
             fs::create_directories(folder);
             // 4096 bytes of 'z' lack the header that every SQLite database file starts with.
             std::ofstream(file, std::ios::binary) << std::string(4096, 'z');
         },
         DatabaseUnavailableReason::Unreadable, [&] { fs::remove(file); }},
        {"read-only file",
         [&] {
             writeDatabase(35);
             // The folder stays writable here, so it is the mode of the file itself that must lead
             // to the refusal.
             fs::permissions(file, fs::perms::owner_read | fs::perms::group_read);
         },
         DatabaseUnavailableReason::NotWritable,
         [&] { fs::permissions(file, fs::perms::owner_read | fs::perms::owner_write); }},
        {"read-only folder",
         [&] {
             writeDatabase(35);
             // The folder can be listed and entered but takes no new file. The database file is
             // still writable, yet SQLite could not create the rollback journal beside it, so the
             // open must be refused.
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         },
         DatabaseUnavailableReason::NotWritable,
         [&] { fs::permissions(folder, fs::perms::owner_all); }},
        {"read-only folder without the file",
         [&] {
             fs::create_directories(folder);
             fs::permissions(folder, fs::perms::owner_read | fs::perms::owner_exec);
         },
         DatabaseUnavailableReason::NotWritable,
         [&] { fs::permissions(folder, fs::perms::owner_all); }},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        std::error_code ignored;
        // Each case starts from nothing. The write right has to come back before the removal,
        // because entries cannot be deleted from a read-only folder. In the first case the folder
        // does not exist yet, and that error is ignored.
        fs::permissions(folder, fs::perms::owner_all, ignored);
        fs::remove_all(folder, ignored);
        c.prepare();
        const auto before = fileBytes(file);
        // Declared outside the block below so that it outlives the dropped capabilities. The
        // database must be built inside that block to be bound by the file modes, while the repair
        // runs on the test's own thread with its rights restored.
        std::unique_ptr<ZavroDb> db;
        {
            const test::ScopedPermissionChecks checks;
            if (!checks.enforced())
                GTEST_SKIP() << "file modes bind no thread of this process";
            db = std::make_unique<ZavroDb>(file, appSchemaMigration());
        }
        const auto opened = runTask(db->customSelect("SELECT count(*) FROM sqlite_master"));
        ASSERT_FALSE(opened.ok());
        EXPECT_EQ(opened.failure().kind(), FailureKind::DatabaseUnavailable)
            << opened.failure().toString();
        const auto *details = opened.failure().detailsAs<DatabaseUnavailableDetails>();
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->reason, c.reason);
        // The refused file must be the same byte for byte: no version raised, no table added and
        // no damaged content replaced by a fresh database.
        EXPECT_EQ(fileBytes(file), before);
        EXPECT_FALSE(fs::exists(file + "-journal"));
        if (c.repair) {
            // The same object is used again after the repair, so a refusal is not remembered.
            // Where the repair removes the file, the next open makes a new one, which also ends at
            // version 35.
            c.repair();
            const auto repaired = runTask(db->customSelect("PRAGMA user_version"));
            ASSERT_TRUE(repaired.ok()) << repaired.failure().toString();
            EXPECT_EQ(repaired.value().at(0).values().at(0), SqlValue{std::int64_t{35}});
        }
        // The connection is closed before the folder is made writable and the next case deletes
        // it.
        db.reset();
        fs::permissions(folder, fs::perms::owner_all, ignored);
    }
}

TEST_F(ZavroDbTest, ADatabaseAnotherConnectionHoldsWaitsForItOrRecoversOnceItLetsGo)
{
    {
        // This database goes away at the end of the block, so afterwards the holder is the only
        // connection to the file.
        auto created = open();
        ASSERT_TRUE(runTask(created->insert(personTable(), person("Ada"))).ok());
    }
    SQLite::Database holder(path(), SQLite::OPEN_READWRITE);
    // Sets the busy time-out, which is how long SQLite retries on a locked file before it gives
    // up.
    const auto openWith = [this](std::chrono::milliseconds busyTimeout) {
        return std::make_unique<ZavroDb>(
            path(),
            ZavroDbOptions{.migration = test::migratePersonSchema, .busyTimeout = busyTimeout});
    };

    // Held past the time-out: the open fails as busy, and the next statement after the holder
    // lets go opens the file.
    holder.exec("BEGIN EXCLUSIVE");
    auto db = openWith(std::chrono::milliseconds{50});
    const auto held = runTask(db->insert(personTable(), person("Bea")));
    ASSERT_FALSE(held.ok());
    const auto *details = held.failure().detailsAs<DatabaseUnavailableDetails>();
    ASSERT_NE(details, nullptr) << held.failure().toString();
    EXPECT_EQ(details->reason, DatabaseUnavailableReason::Busy);
    holder.exec("COMMIT");
    const auto released = runTask(db->insert(personTable(), person("Cleo")));
    ASSERT_TRUE(released.ok()) << released.failure().toString();
    // Bea is missing: the insert that failed as busy is not carried out later, when the lock is
    // gone.
    EXPECT_EQ(names(*db), (std::vector<std::string>{"Ada", "Cleo"}));
    // Closing the open connection makes the next statement start with an open again, this time
    // while the file is locked.
    db.reset();

    // Let go within the time-out: the statement waits and succeeds.
    holder.exec("BEGIN EXCLUSIVE");
    db = openWith(std::chrono::seconds{5});
    // The timer fires from this thread's event loop, so the holder lets go only while runTask
    // below keeps that loop running. The 100 ms lie well within the time-out of five seconds.
    QTimer::singleShot(std::chrono::milliseconds{100}, [&holder] { holder.exec("COMMIT"); });
    const auto waited = runTask(db->insert(personTable(), person("Dana")));
    ASSERT_TRUE(waited.ok()) << waited.failure().toString();
    EXPECT_EQ(names(*db), (std::vector<std::string>{"Ada", "Cleo", "Dana"}));
}

namespace {

/// One write job that reads before it writes, as the access objects' jobs do.
QCoro::Task<Result<void>> countThenInsert(DbTransaction &tx, std::string name)
{
    // The read is what makes this job hard. In SQLite a transaction that has begun with a read and
    // then asks for the write lock can be refused at once, without the busy wait, when another
    // connection is writing.
    auto counting = tx.customSelect("SELECT count(*) FROM people");
    const auto counted = co_await std::move(counting);
    if (!counted)
        co_return counted.failure();
    auto inserting = tx.insert(personTable(), person(name));
    const auto inserted = co_await std::move(inserting);
    if (!inserted)
        co_return inserted.failure();
    co_return Result<void>();
}

// Runs `count` write jobs one after another on one connection. Failures are collected rather than
// ending the loop, and `finished` goes up once per writer, so the caller can wait for the number
// of writers. The shared pointers are held by the coroutine, but `db` is a plain pointer and must
// outlive it.
QCoro::Task<> writeInTurns(ZavroDb *db, std::string writer, int count,
                           std::shared_ptr<std::vector<std::string>> failures,
                           std::shared_ptr<int> finished)
{
    // Durability is not what this measures; without the syncs the turns interleave densely.
    auto unsynced = db->customStatement("PRAGMA synchronous = OFF");
    co_await std::move(unsynced);
    for (int i = 0; i < count; ++i) {
        std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
            [name = writer + std::to_string(i)](DbTransaction &tx) {
                // The lambda is no coroutine itself: it passes a copy of the name to
                // countThenInsert, whose frame owns it, so nothing refers to the lambda while the
                // job is suspended.
                return countThenInsert(tx, name);
            };
        auto writing = db->transaction<void>(std::move(body));
        const auto written = co_await std::move(writing);
        if (!written)
            failures->push_back(written.failure().toString());
    }
    ++*finished;
}

} // namespace

TEST_F(ZavroDbTest, TwoConnectionsWritingOneFileAtOnceNeverFindItLocked)
{
    // Two Apps on one profile (or a second writer beside the App): each write job reads, then
    // writes, while the other connection does the same.
    auto first = open();
    auto second = open();
    auto failures = std::make_shared<std::vector<std::string>>();
    auto finished = std::make_shared<int>(0);
    constexpr int perWriter = 450;
    // Both writers are started before the wait below, so their jobs overlap on the two connections
    // instead of running one writer after the other.
    auto a = writeInTurns(first.get(), "a", perWriter, failures, finished);
    auto b = writeInTurns(second.get(), "b", perWriter, failures, finished);
    ASSERT_TRUE(zavro::test::runUntil([&] { return *finished == 2; }, std::chrono::seconds{120}));
    EXPECT_EQ(failures->size(), 0u)
        << failures->size() << " of " << 2 * perWriter
        << " writes failed, the first: " << (failures->empty() ? "" : failures->front());
    const auto rows = runTask(first->customSelect("SELECT count(*) FROM people"));
    ASSERT_TRUE(rows.ok());
    // The count catches a write that reported success but was lost: 2 times 450 jobs must leave
    // 900 rows.
    EXPECT_EQ(rows.value().at(0).values().at(0), SqlValue{std::int64_t{2 * perWriter}});
}

TEST_F(ZavroDbTest, AFailingInnerSavepointUndoesOnlyItsOwnWork)
{
    auto db = open();
    const auto outcome =
        runTask(db->transaction<void>([](DbTransaction &tx) -> QCoro::Task<Result<void>> {
            EXPECT_TRUE((co_await tx.insert(personTable(), person("outer before"))).ok());
            // The nested transaction is a savepoint in the outer one. Its failure comes back as a
            // value, so the outer body decides whether to go on; here it does, and just the row
            // "inner" is undone.
            const auto inner = co_await tx.transaction<void>(
                [](DbTransaction &nested) -> QCoro::Task<Result<void>> {
                    EXPECT_TRUE((co_await nested.insert(personTable(), person("inner"))).ok());
                    co_return Failure::conflict(std::nullopt, "inner gives up");
                });
            EXPECT_FALSE(inner.ok());
            EXPECT_TRUE((co_await tx.insert(personTable(), person("outer after"))).ok());
            co_return Result<void>();
        }));
    ASSERT_TRUE(outcome.ok()) << outcome.failure().toString();
    EXPECT_EQ(names(*db), (std::vector<std::string>{"outer before", "outer after"}));
}

TEST_F(ZavroDbTest, AFailingOuterTransactionUndoesItsCommittedSavepointsToo)
{
    auto db = open();
    const auto outcome =
        runTask(db->transaction<int>([](DbTransaction &tx) -> QCoro::Task<Result<int>> {
            const auto inner = co_await tx.transaction<void>(
                [](DbTransaction &nested) -> QCoro::Task<Result<void>> {
                    co_return (co_await nested.insert(personTable(), person("inner"))).ok()
                        ? Result<void>()
                        : Failure::unknown("insert failed");
                });
            // The savepoint has succeeded at this point, but its row is final only when the outer
            // transaction commits.
            EXPECT_TRUE(inner.ok());
            // An exception from the body counts as a failure: the transaction is rolled back, and
            // the caller gets the text in a Result instead of the exception.
            throw std::runtime_error("the body throws");
            co_return 1;
        }));
    ASSERT_FALSE(outcome.ok());
    EXPECT_EQ(*outcome.failure().message(), "the body throws");
    EXPECT_TRUE(names(*db).empty());
    // The connection is free again after the rollback.
    EXPECT_TRUE(runTask(db->insert(personTable(), person("later"))).ok());
}

TEST_F(ZavroDbTest, StatementsFromOutsideWaitForTheOpenTransaction)
{
    auto db = open();
    // Keeps the task beyond the transaction's body. Waiting for it inside the body would never
    // end, because the statement waits for the transaction and the transaction would wait for the
    // statement.
    std::optional<QCoro::Task<Result<std::vector<SqlRow>>>> outside;
    const auto outcome =
        runTask(db->transaction<void>([&](DbTransaction &tx) -> QCoro::Task<Result<void>> {
            // Issued while the transaction holds the connection, so it must see its commit.
            outside.emplace(db->customSelect("SELECT count(*) FROM people"));
            co_await tx.insert(personTable(), person("a"));
            co_await tx.insert(personTable(), person("b"));
            co_return Result<void>();
        }));
    ASSERT_TRUE(outcome.ok());
    const auto counted = runTask(std::move(*outside));
    ASSERT_TRUE(counted.ok());
    // Had the outside statement slipped in between, it would have counted 0 or 1 rows. Two means
    // it ran after the commit, although it was issued before the first insert.
    EXPECT_EQ(counted.value().at(0).values().at(0), SqlValue{std::int64_t{2}});
}

// The App quitting while a transaction waits for its next statement (a sync chunk between two
// writes): closing the store undoes the transaction and closes the file, so no journal is left
// beside it, what committed before stays, and every later statement fails as closed.
TEST_F(ZavroDbTest, ClosingWhileATransactionIsOpenUndoesItAndLeavesNoJournal)
{
    auto db = open();
    ASSERT_TRUE(runTask(db->insert(personTable(), person("committed"))).ok());
    // What the transaction's next statement waits for: it comes only after the close.
    QTimer next;
    next.setSingleShot(true);
    // An hour is far longer than the test takes, so the body stays suspended until the timer is
    // started again below.
    next.start(std::chrono::hours{1});
    bool wrote = false;
    auto waiting = db->transaction<void>([&](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        co_await tx.insert(personTable(), person("never committed"));
        wrote = true;
        co_await next;
        const auto after = co_await tx.customSelect("SELECT count(*) FROM people");
        if (!after)
            co_return after.failure();
        co_return Result<void>();
    });
    // Waits until the insert is done and the body is about to wait for the timer, so the close
    // meets a transaction that has written but not ended.
    ASSERT_TRUE(zavro::test::runUntil([&] { return wrote; }, std::chrono::seconds{10}));
    ASSERT_TRUE(std::filesystem::exists(path() + "-journal")) << "the transaction wrote nothing";

    db->close();
    EXPECT_FALSE(std::filesystem::exists(path() + "-journal"));
    const auto later = runTask(db->customSelect("SELECT count(*) FROM people"));
    ASSERT_FALSE(later.ok());
    EXPECT_EQ(later.failure().message(), "The local database is closed.");
    // Closing a second time must do no harm.
    db->close();
    // Lets the suspended body go on after the close. Its next select has to fail, so that the task
    // ends with a failure instead of staying suspended for good.
    next.start(0);
    EXPECT_FALSE(runTask(std::move(waiting)).ok());

    auto reopened = open();
    EXPECT_EQ(names(*reopened), (std::vector<std::string>{"committed"}));
}

TEST_F(ZavroDbTest, ATypedWriteRerunsAWatchARawStatementOnlyWhenMarked)
{
    auto db = open();
    std::vector<std::vector<DbPerson>> seen;
    auto subscription =
        db->watch<DbPerson>("SELECT * FROM people ORDER BY id", {}, {"people"}, readPerson())
            .listen([&](const std::vector<DbPerson> &rows) { seen.push_back(rows); });
    // A new watch delivers its current result first. Waiting for it here means that the later
    // counts stand for re-runs alone.
    ASSERT_TRUE(test::runUntil([&] { return seen.size() == 1; }));
    EXPECT_TRUE(seen.back().empty());

    ASSERT_TRUE(runTask(db->insert(personTable(), person("Ada"))).ok());
    ASSERT_TRUE(test::runUntil([&] { return seen.size() == 2; }));
    ASSERT_EQ(seen.back().size(), 1u);
    EXPECT_EQ(seen.back()[0].name, "Ada");

    // A raw statement does not say which tables it changes, so the watch keeps showing the old row
    // until markTablesUpdated names the table.
    ASSERT_TRUE(runTask(db->customStatement("DELETE FROM people")).ok());
    // A re-run would have been queued before this select and delivered before it returns.
    ASSERT_TRUE(runTask(db->customSelect("SELECT 1")).ok());
    QCoreApplication::processEvents();
    EXPECT_EQ(seen.size(), 2u);

    db->markTablesUpdated({"people"});
    ASSERT_TRUE(test::runUntil([&] { return seen.size() == 3; }));
    EXPECT_TRUE(seen.back().empty());
}

TEST_F(ZavroDbTest, TheWritesOfATransactionAreAnnouncedOnceAtItsEnd)
{
    auto db = open();
    int emissions = 0;
    std::size_t lastSize = 0;
    auto subscription = db->watchRows("SELECT id FROM people", {}, {"people"})
                            .listen([&](const std::vector<SqlRow> &rows) {
                                ++emissions;
                                lastSize = rows.size();
                            });
    ASSERT_TRUE(test::runUntil([&] { return emissions == 1; }));
    const auto outcome =
        runTask(db->transaction<void>([&](DbTransaction &tx) -> QCoro::Task<Result<void>> {
            co_await tx.insert(personTable(), person("a"));
            co_await tx.insert(personTable(), person("b"));
            // Gives an announcement sent too early the chance to arrive, so that the check below
            // can notice it.
            QCoreApplication::processEvents();
            EXPECT_EQ(emissions, 1); // nothing announced before the commit
            co_return Result<void>();
        }));
    ASSERT_TRUE(outcome.ok());
    // Waits for the content rather than for a number of emissions. The select and the event round
    // after it then bring out a possible third emission, so the final count of 2 means the first
    // result and one for the whole transaction.
    ASSERT_TRUE(test::runUntil([&] { return lastSize == 2; }));
    ASSERT_TRUE(runTask(db->customSelect("SELECT 1")).ok());
    QCoreApplication::processEvents();
    EXPECT_EQ(emissions, 2);
}

TEST_F(ZavroDbTest, ABatchIsWrittenCompletelyOrNotAtAll)
{
    auto db = open();
    // The first two inserts are valid and come before the refused one, so an empty table
    // afterwards shows that they were undone with it.
    const auto failed = runTask(db->batch([](DbBatch &batch) {
        batch.insert(personTable(), person("a"));
        batch.insert(personTable(), person("b"));
        // The boolean's CHECK refuses 2, also through raw SQL.
        batch.customStatement(
            "INSERT INTO people (name, active, created_at) VALUES (?, ?, ?)",
            {std::string("c"), std::int64_t{2}, std::string("2024-01-01T00:00:00.000Z")});
    }));
    ASSERT_FALSE(failed.ok());
    EXPECT_NE(failed.failure().message()->find("CHECK constraint failed"), std::string::npos);
    EXPECT_FALSE(isDiskFull(failed.failure()));
    EXPECT_TRUE(names(*db).empty());

    // The same three names through the same database: the failed batch has left neither an open
    // transaction nor rows behind.
    const auto written = runTask(db->batch([](DbBatch &batch) {
        for (const char *name : {"a", "b", "c"})
            batch.insert(personTable(), person(name));
    }));
    ASSERT_TRUE(written.ok());
    EXPECT_EQ(names(*db), (std::vector<std::string>{"a", "b", "c"}));
}

TEST_F(ZavroDbTest, AnUpdateTouchesOnlyThePresentColumns)
{
    auto db = open();
    PersonTableCompanion full;
    full.name = std::string("Ada");
    full.note = std::optional<std::string>("keep me");
    full.createdAt = someTime();
    full.token = std::optional<std::string>("s3cret");
    const auto id = runTask(db->insert(personTable(), full.toColumns().value()));
    ASSERT_TRUE(id.ok());

    // The note, creation time and token are absent, which is different from being set to null: the
    // update leaves them alone. An update may also omit createdAt, which an insert must have.
    PersonTableCompanion change;
    change.name = std::string("Grace");
    change.active = false;
    ASSERT_TRUE(
        runTask(db->update(personTable(), change.toColumns().value(), "id = ?", {id.value()}))
            .ok());
    const auto rows = runTask(db->select<DbPerson>("SELECT * FROM people", {}, readPerson()));
    ASSERT_TRUE(rows.ok());
    ASSERT_EQ(rows.value().size(), 1u);
    const DbPerson expected{id.value(), "Grace", "keep me", false, someTime(), "s3cret"};
    EXPECT_EQ(rows.value()[0], expected);
    // The diagnostic form never shows the secret.
    EXPECT_EQ(expected.toString(), "DbPerson(id: 1, name: Grace, note: keep me, active: false, "
                                   "createdAt: 2024-03-01T10:00:00.000Z, token: [REDACTED])");
}

TEST_F(ZavroDbTest, AnUpsertUpdatesOnlyThePresentColumnsOutsideTheKey)
{
    auto db = open();
    PersonTableCompanion first;
    first.id = std::int64_t{7};
    first.name = std::string("Ada");
    first.note = std::optional<std::string>("kept");
    first.createdAt = someTime();
    ASSERT_TRUE(runTask(db->upsert(personTable(), first.toColumns().value(), {"id"})).ok());
    // Has the same id but no note. A write that replaced the whole row would lose the note, so
    // finding "kept" shows that the existing row was updated. The active flag was not set in
    // either record and keeps its default, true.
    PersonTableCompanion second;
    second.id = std::int64_t{7};
    second.name = std::string("Grace");
    second.createdAt = someTime();
    ASSERT_TRUE(runTask(db->upsert(personTable(), second.toColumns().value(), {"id"})).ok());
    const auto rows = runTask(db->select<DbPerson>("SELECT * FROM people", {}, readPerson()));
    ASSERT_TRUE(rows.ok());
    const DbPerson expected{7, "Grace", "kept", true, someTime(), std::nullopt};
    EXPECT_EQ(rows.value(), std::vector<DbPerson>{expected});
}

TEST_F(ZavroDbTest, TheIntegrityCheckRefusesARecordBeforeWriting)
{
    auto db = open();
    struct Case
    {
        const char *name;
        ColumnValues values;
        WriteKind kind;
        const char *field;
    };
    // The first record lacks created_at, and the error names it by its field name, createdAt. It
    // also carries a token, so that the last check can show that the message does not repeat the
    // values of the record.
    const Case cases[] = {
        {"required absent",
         {{"name", std::string("Ada")}, {"token", std::string("s3cret")}},
         WriteKind::Insert,
         "createdAt"},
        {"null in NOT NULL", {{"name", SqlNull{}}}, WriteKind::Update, "name"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // Insert and update give results of different types. Mapping both to an int lets the two
        // branches share one type, and a failure passes through the mapping unchanged.
        const auto outcome =
            c.kind == WriteKind::Insert
                ? runTask(db->insert(personTable(), c.values)).map([](auto) { return 0; })
                : runTask(db->update(personTable(), c.values, "")).map([](auto) { return 0; });
        ASSERT_FALSE(outcome.ok());
        EXPECT_EQ(outcome.failure().kind(), FailureKind::Validation);
        const auto *details = outcome.failure().detailsAs<ValidationDetails>();
        ASSERT_NE(details, nullptr);
        EXPECT_TRUE(details->fieldErrors.contains(c.field));
        EXPECT_NE(outcome.failure().message()->find(c.field), std::string::npos);
        EXPECT_EQ(outcome.failure().message()->find("s3cret"), std::string::npos);
    }
    EXPECT_EQ(m_migrations, 0); // refused before any statement, so the file was never opened
}

TEST_F(ZavroDbTest, OnlyAFullDatabaseIsADiskFullFailure)
{
    auto db = open();
    // A cap on the file's pages makes SQLite answer SQLITE_FULL without filling a real disk.
    ASSERT_TRUE(runTask(db->customStatement("PRAGMA max_page_count = 8")).ok());
    std::optional<Failure> failure;
    // At SQLite's default page size of 4096 bytes, eight pages hold 32,768 bytes, so a few rows of
    // 4000 characters are enough. The bound of 100 ends the loop if the cap has no effect.
    for (int i = 0; i < 100 && !failure; ++i) {
        auto values = person(std::string(4000, 'x'));
        const auto outcome = runTask(db->insert(personTable(), values));
        if (!outcome.ok())
            failure = outcome.failure();
    }
    ASSERT_TRUE(failure.has_value());
    EXPECT_TRUE(isDiskFull(*failure));

    // A second kind of SQLite error on the same connection, to show that not every failed write is
    // taken for a full disk.
    const auto constraint = runTask(db->customStatement("INSERT INTO people (name) VALUES (NULL)"));
    ASSERT_FALSE(constraint.ok());
    EXPECT_FALSE(isDiskFull(constraint.failure()));
}

TEST_F(ZavroDbTest, AListBindsInChunksUnderTheVariableLimit)
{
    auto db = open();
    const auto written = runTask(db->batch([](DbBatch &batch) {
        for (int i = 0; i < 2500; ++i)
            batch.insert(personTable(), person("p" + std::to_string(i)));
    }));
    ASSERT_TRUE(written.ok());
    SqlArgs ids;
    // The rows got the ids 1 to 2500, so taking each second one gives 1250 odd ids to delete and
    // leaves 1250 rows.
    for (std::int64_t id = 1; id <= 2500; id += 2)
        ids.emplace_back(id);
    std::int64_t deleted = 0;
    for (auto &chunk : chunkSqlArgs(ids)) {
        // The text needs the size of the chunk, so it must be built before the chunk is moved into
        // the call below.
        const auto sql = "id IN (" + sqlPlaceholders(chunk.size()) + ")";
        const auto outcome = runTask(db->deleteWhere(personTable(), sql, std::move(chunk)));
        ASSERT_TRUE(outcome.ok()) << outcome.failure().toString();
        // Each call reports the rows of its own chunk, so just the sum can be compared with the
        // length of the list.
        deleted += outcome.value();
    }
    EXPECT_EQ(deleted, 1250);
    EXPECT_EQ(names(*db).size(), 1250u);
}

TEST_F(ZavroDbTest, ForeignKeysCascadeOnEveryOpen)
{
    {
        auto db = open();
        ASSERT_TRUE(runTask(db->insert(personTable(), person("Ada"))).ok());
    }
    auto db = open();
    // The visit belongs to person 1, who was added before the file was reopened. With foreign keys
    // off on this second connection, the visit would survive the delete and the count would be 1.
    ASSERT_TRUE(runTask(db->customStatement("INSERT INTO visits VALUES (1, 'pitch')")).ok());
    ASSERT_TRUE(runTask(db->customStatement("DELETE FROM people")).ok());
    const auto left = runTask(db->customSelect("SELECT count(*) FROM visits"));
    ASSERT_TRUE(left.ok());
    EXPECT_EQ(left.value().at(0).values().at(0), SqlValue{std::int64_t{0}});
    EXPECT_EQ(m_migrations, 2); // each open runs the migration, which finds nothing to do
}

TEST_F(ZavroDbTest, TheAppDatabaseOpensAtTheCurrentSchemaWithForeignKeysOn)
{
    // The first round creates the file and the second one opens it again, so the version and the
    // single documents table must hold both for a new file and for an existing one.
    for (int open = 0; open < 2; ++open) {
        SCOPED_TRACE(open);
        ZavroDb db(path(), appSchemaMigration());
        const auto version = runTask(db.customSelect("PRAGMA user_version"));
        const auto keys = runTask(db.customSelect("PRAGMA foreign_keys"));
        const auto tables =
            runTask(db.customSelect("SELECT count(*) FROM sqlite_master WHERE name = 'documents'"));
        ASSERT_TRUE(version.ok()) << version.failure().toString();
        EXPECT_EQ(version.value().at(0).values().at(0), SqlValue{std::int64_t{35}});
        EXPECT_EQ(keys.value().at(0).values().at(0), SqlValue{std::int64_t{1}});
        EXPECT_EQ(tables.value().at(0).values().at(0), SqlValue{std::int64_t{1}});
    }
}

// The App and every benchmark of the store open their file through openAppDatabase, so this is
// the durability both measure: a rollback journal beside the file, synced at every commit. A
// benchmark may fill its store with syncing off on its own connection; that lasts only as long as
// the connection, and the next open is the App's again.
TEST_F(ZavroDbTest, TheAppDatabaseRunsUnderARollbackJournalSyncedAtEveryCommitOnEveryOpen)
{
    const DbDurability app{"delete", "full"};
    {
        const auto db = openAppDatabase(path());
        const auto opened = runTask(readDbDurability(*db));
        ASSERT_TRUE(opened.ok()) << opened.failure().toString();
        EXPECT_EQ(opened.value(), app) << opened.value().label();
        // The setting belongs to the connection, so it has to be read back through the same
        // database object. Setting FULL again afterwards shows that the change can be undone
        // without reopening.
        ASSERT_TRUE(runTask(db->customStatement("PRAGMA synchronous = OFF")).ok());
        const auto seeding = runTask(readDbDurability(*db));
        ASSERT_TRUE(seeding.ok());
        EXPECT_EQ(seeding.value().label(), "journal delete, synchronous off");
        ASSERT_TRUE(runTask(db->customStatement("PRAGMA synchronous = FULL")).ok());
        EXPECT_EQ(runTask(readDbDurability(*db)).value(), app);
    }
    // The first database was closed at the end of the block, so these values come from a new
    // connection.
    const auto reopened = openAppDatabase(path());
    const auto keys = runTask(reopened->customSelect("PRAGMA foreign_keys"));
    ASSERT_TRUE(keys.ok()) << keys.failure().toString();
    EXPECT_EQ(keys.value().at(0).values().at(0), SqlValue{std::int64_t{1}});
    EXPECT_EQ(runTask(readDbDurability(*reopened)).value(), app);
}

namespace {

/// The name of the file layer the connection of `db` opened its file through.
std::string fileLayerOf(ZavroDb &db)
{
    std::function<Result<std::string>(DbConnection &)> layer =
        [](DbConnection &connection) -> Result<std::string> {
        sqlite3_vfs *vfs = nullptr;
        // SQLite writes the pointer to the file layer into `vfs`. The name is copied into a
        // string, so the result does not depend on the connection once the job has ended.
        if (sqlite3_file_control(connection.database().getHandle(), "main",
                                 SQLITE_FCNTL_VFS_POINTER, &vfs) != SQLITE_OK ||
            !vfs)
            return Failure::unknown("no file layer");
        return std::string(vfs->zName);
    };
    auto name = runTask(db.run<std::string>(std::move(layer)));
    // A failure is returned as text in place of the name, so a failed comparison shows the reason.
    return name ? name.value() : name.failure().toString();
}

/// The schema of the file: user version, then each object's type, name and statement.
std::vector<SqlRow> schemaOf(ZavroDb &db)
{
    auto version = runTask(db.customSelect("PRAGMA user_version"));
    // Sorting by type and name makes the result independent of the order in which the objects were
    // created.
    auto objects =
        runTask(db.customSelect("SELECT type, name, sql FROM sqlite_master ORDER BY type, name"));
    if (!version || !objects)
        return {};
    auto rows = std::move(version).value();
    for (auto &row : objects.value())
        rows.push_back(std::move(row));
    return rows;
}

} // namespace

// A store benchmark's figures are the App's only when its store opens as the App opens its file:
// the same schema, the same file layer and the same journal and durability in the timed loop,
// whatever mode the fill used, and a label that names the mode the loop runs under.
TEST_F(ZavroDbTest, TheBenchmarksStoreOpensAsTheAppOpensItsFile)
{
    const DbDurability app{"delete", "full"};
    bench::AppDocumentStore store("bench.sqlite");
    const auto appFile = openAppDatabase(path());
    const auto appSchema = schemaOf(*appFile);
    // schemaOf returns an empty list on failure, and two empty lists would compare as equal, so
    // this has to be ruled out first.
    ASSERT_FALSE(appSchema.empty());
    EXPECT_EQ(schemaOf(store.db), appSchema);
    EXPECT_EQ(fileLayerOf(store.db), fileLayerOf(*appFile));
    EXPECT_EQ(bench::durabilityOf(store.db), app);
    EXPECT_EQ(bench::durabilityOf(*appFile), app);

    // Read from inside the fill, the only time the fill's own mode can be seen. The optional also
    // shows whether the callback ran at all.
    std::optional<DbDurability> whileFilling;
    bench::fillWithoutSync(store.db, [&] { whileFilling = bench::durabilityOf(store.db); });
    ASSERT_TRUE(whileFilling.has_value());
    EXPECT_EQ(whileFilling->synchronous, "off");
    EXPECT_EQ(bench::durabilityOf(store.db), app);
    EXPECT_EQ(bench::durabilityLabel(store.db), "journal delete, synchronous full");

    // Unlike the fill, this leaves syncing off, so the label must say that the mode is not the
    // App's. The second argument of the label is added at its end.
    bench::switchSyncOff(store.db);
    EXPECT_EQ(bench::durabilityLabel(store.db, "page 500"),
              "journal delete, synchronous off (not the App's), page 500");
}
