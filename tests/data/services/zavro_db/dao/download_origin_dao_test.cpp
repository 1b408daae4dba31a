/*
 * Runs DownloadOriginDao against a real SQLite file in a temporary directory, with a new directory
 * and database for each test. Where a test needs exact times or states, it inserts the rows
 * directly through the table companions, then runs DAO tasks to their end with runTask and reads
 * the outcome back. The cases fix which origin survives a repeated record, which sessions may be
 * evicted and in what order, and how missing rows are treated. The last test uses
 * SessionSettingsDao on the same database.
 */
#include "data/services/zavro_db/dao/download_origin_dao.h"

#include "data/services/zavro_db/dao/session_settings_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

using namespace zavro;
using zavro::test::runTask;

namespace {

class DownloadOriginDaoTest : public testing::Test
{
protected:
    // A fatal failure in SetUp makes gtest skip the test body, so no test runs its steps without a
    // usable directory.
    void SetUp() override { ASSERT_TRUE(m_dir.isValid()); }

    // Both byte counts are 10 in each row, so the status is what tells one download from another.
    // A failed ASSERT here leaves only this helper, not the calling test.
    void putState(const std::string &mediaId, const std::string &sessionId,
                  const std::string &status)
    {
        DownloadStateTableCompanion record;
        record.mediaId = mediaId;
        record.sessionId = sessionId;
        record.status = status;
        record.downloadedBytesInTotalBytes = std::int64_t{10};
        record.downloadedBytes = std::int64_t{10};
        ASSERT_TRUE(
            runTask(m_db.insert(downloadStateTableDescription(), record.toColumns().value())).ok());
    }
    // A failed lookup or a missing row is reported and then answered with a default record, so
    // callers can read fields without dereferencing an empty optional. EXPECT is needed because
    // ASSERT cannot be used in a function that returns a value.
    DbDownloadOrigin origin(const std::string &sessionId)
    {
        auto found = runTask(m_dao.findBySession(sessionId));
        EXPECT_TRUE(found.ok() && found.value());
        return found.ok() && found.value() ? *found.value() : DbDownloadOrigin{};
    }

    // Members are built top down and destroyed bottom up: the directory must exist before the
    // database opens in it, and it is removed only after the DAO and the database are gone.
    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    DownloadOriginDao m_dao{m_db};
};

} // namespace

TEST_F(DownloadOriginDaoTest, RecordingAnOriginAgainRespectsEvictionAndTheUsersMark)
{
    struct Case
    {
        const char *name;
        const char *stored;
        bool evicted;
        DownloadOrigin recorded;
        const char *expected;
    };
    const Case cases[] = {
        // The first origin of a kept download wins: an automatic download stays evictable.
        {"manual over a kept auto stays auto", "auto", false, DownloadOrigin::Manual, "auto"},
        {"auto never replaces a kept manual", "manual", false, DownloadOrigin::Auto, "manual"},
        {"an evicted auto takes manual", "auto", true, DownloadOrigin::Manual, "manual"},
        {"an evicted manual takes auto", "manual", true, DownloadOrigin::Auto, "auto"},
        {"auto on a kept auto stays auto", "auto", false, DownloadOrigin::Auto, "auto"},
    };
    // Each case gets its own session id, s0 to s4, because all cases share one database.
    int n = 0;
    for (const auto &c : cases) {
        const std::string session = "s" + std::to_string(n++);
        DownloadOriginTableCompanion row;
        row.sessionId = session;
        row.origin = std::string(c.stored);
        // The old mark is 5 and an eviction is 7, both far below a current time. For the evicted
        // auto case, the row goes in as auto, 5, 7; recording Manual must give manual, a mark
        // above 5 and no eviction time.
        row.markedAt = std::int64_t{5};
        row.evictedAt = c.evicted ? std::optional<std::int64_t>{7} : std::nullopt;
        ASSERT_TRUE(
            runTask(m_db.insert(downloadOriginTableDescription(), row.toColumns().value())).ok());
        ASSERT_TRUE(runTask(m_dao.recordOrigin(c.recorded, session)).ok()) << c.name;
        const auto stored = origin(session);
        EXPECT_EQ(stored.origin, c.expected) << c.name;
        EXPECT_EQ(stored.evictedAt, std::nullopt) << c.name;
        // This holds for the kept rows too: recording again renews the mark even when the origin
        // stays as it was.
        EXPECT_GT(stored.markedAt, 5) << c.name;
    }
}

TEST_F(DownloadOriginDaoTest, OverlappingFirstRecordsBothSucceedAndLeaveOneRow)
{
    // Both tasks exist before either is waited for, and neither may fail because the other has
    // written the same session. The Manual record meets a kept auto row, so auto stays.
    auto first = m_dao.recordOrigin(DownloadOrigin::Auto, "s1");
    auto second = m_dao.recordOrigin(DownloadOrigin::Manual, "s1");
    EXPECT_TRUE(runTask(std::move(first)).ok());
    EXPECT_TRUE(runTask(std::move(second)).ok());
    EXPECT_EQ(origin("s1").origin, "auto") << "the first record wins";
}

TEST_F(DownloadOriginDaoTest, OnlyCompletedAutomaticKeptSessionsAreEvictableOldestFirst)
{
    // Inserting directly lets the test choose markedAt, which recordOrigin takes no argument for,
    // and leaves evictedAt unset.
    const auto mark = [&](const std::string &session, const char *word, std::int64_t at) {
        DownloadOriginTableCompanion row;
        row.sessionId = session;
        row.origin = std::string(word);
        row.markedAt = at;
        ASSERT_TRUE(
            runTask(m_db.insert(downloadOriginTableDescription(), row.toColumns().value())).ok());
    };
    // The newer session goes in first, so a result in insertion order would fail the check.
    mark("newer", "auto", 20);
    putState("m1", "newer", "completed");
    mark("older", "auto", 10);
    putState("m2", "older", "completed");
    putState("m3", "older", "completed");
    // With mark 5 this session would lead the list if one completed download were enough; its
    // failed one keeps the whole session out.
    mark("mixed", "auto", 5);
    putState("m4", "mixed", "completed");
    putState("m5", "mixed", "failed");
    // A session with no download rows must not pass as one whose downloads are all completed.
    mark("empty", "auto", 1);
    mark("pinned", "manual", 2);
    putState("m6", "pinned", "completed");
    mark("evicted", "auto", 3);
    putState("m7", "evicted", "completed");
    ASSERT_TRUE(runTask(m_dao.markEvicted("evicted", 99)).ok());

    const auto evictable = runTask(m_dao.evictableOrderedByMarkedAt());
    ASSERT_TRUE(evictable.ok());
    std::vector<std::string> sessions;
    for (const auto &row : evictable.value())
        sessions.push_back(row.sessionId);
    // The marks 10 and 20 give the order, and the older session appears once although it has two
    // downloads.
    EXPECT_EQ(sessions, (std::vector<std::string>{"older", "newer"}));
    EXPECT_EQ(origin("evicted").evictedAt, 99);
}

TEST_F(DownloadOriginDaoTest, MissingRowsAreNoErrorAndDeleteRemovesTheRow)
{
    EXPECT_TRUE(runTask(m_dao.markEvicted("none", 1)).ok());
    EXPECT_TRUE(runTask(m_dao.deleteForSession("none")).ok());
    ASSERT_TRUE(runTask(m_dao.recordOrigin(DownloadOrigin::Manual, "s1")).ok());
    ASSERT_TRUE(runTask(m_dao.deleteForSession("s1")).ok());
    // A missing row is a successful lookup with an empty optional, so callers can tell it from a
    // database error.
    const auto found = runTask(m_dao.findBySession("s1"));
    ASSERT_TRUE(found.ok());
    EXPECT_FALSE(found.value().has_value());
}

TEST_F(DownloadOriginDaoTest, MarkingAndUnmarkingKeepTheDecisionApart)
{
    SessionSettingsDao settings(m_db);
    // Gives nullopt both for a missing row and for a row without a decision. Comparing the
    // optional with false still fails when it is empty, so the later check proves that false was
    // stored.
    const auto decision = [&](const std::string &session) {
        auto row = runTask(settings.getBySessionId(session));
        EXPECT_TRUE(row.ok());
        return row.ok() && row.value() ? row.value()->automaticDownload : std::nullopt;
    };
    ASSERT_TRUE(runTask(settings.setAutomaticDownload("never")).ok());
    EXPECT_EQ(decision("never"), std::nullopt);

    SessionSettingsTableCompanion mark;
    mark.sessionId = std::string("s1");
    mark.automaticDownload = std::optional<bool>{true};
    ASSERT_TRUE(runTask(settings.upsert(mark)).ok());
    ASSERT_TRUE(runTask(settings.upsert(mark)).ok());
    EXPECT_EQ(decision("s1"), true);
    ASSERT_TRUE(runTask(settings.setAutomaticDownload("s1")).ok());
    EXPECT_EQ(decision("s1"), false);
    // One row in total shows two things: the second upsert replaced the first, and the earlier
    // call for the session without a row added none.
    const auto count = runTask(m_db.customSelect("SELECT COUNT(*) FROM session_settings_table"));
    EXPECT_EQ(count.value().at(0).values().at(0), SqlValue{std::int64_t{1}});

    ASSERT_TRUE(runTask(settings.deleteAll()).ok());
    EXPECT_EQ(decision("s1"), std::nullopt);
}
