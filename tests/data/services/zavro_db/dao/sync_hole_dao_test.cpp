/*
 * Exercises the record of sync holes, each a document at an hlc that is tracked per peer and
 * scope, against a database file in a temporary directory. The helpers record holes and fetch
 * pages through the DAO but read the table with plain SQL, so that stored rows are checked apart
 * from what the DAO reports. The tests cover retry counting, separation by peer and scope, the
 * paging cursor, moves between peers and the prefix lookup.
 */
#include "data/services/zavro_db/dao/sync_hole_dao.h"

#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <vector>

using namespace zavro;
using zavro::test::runTask;

namespace {

class SyncHoleDaoTest : public testing::Test
{
protected:
    SyncHoleDaoTest()
        : m_db(std::make_unique<ZavroDb>(m_dir.filePath("zavro_db.sqlite").toStdString(),
                                         appSchemaMigration())),
          m_dao(*m_db)
    {}

    // A function that returns a value can't use the fatal ASSERT_ macros, so a failure is noted
    // with EXPECT_ and an empty list returned instead. rows and page do the same.
    std::vector<SyncHoleState> record(std::vector<SyncHole> holes, const std::string &scope = "",
                                      const std::string &peer = "p")
    {
        auto states = runTask(m_dao.recordSyncHoles(std::move(holes), scope, peer));
        EXPECT_TRUE(states.ok());
        return states.valueOrNull().value_or(std::vector<SyncHoleState>{});
    }
    std::vector<SqlRow> rows(const std::string &where = "1 = 1", SqlArgs args = {})
    {
        // The where text is joined into the SQL and its placeholders are bound from args. The
        // fixed order lets tests address rows by index.
        auto result =
            runTask(m_db->customSelect("SELECT * FROM sync_holes WHERE " + where +
                                           " ORDER BY remote_peer_id, org_scope, hlc, document_id",
                                       std::move(args)));
        EXPECT_TRUE(result.ok());
        return result.valueOrNull().value_or(std::vector<SqlRow>{});
    }
    std::vector<SyncHole> page(int limit, const std::string &peer = "p")
    {
        auto result = runTask(m_dao.nextSyncHolePage(limit, "", peer));
        EXPECT_TRUE(result.ok());
        return result.valueOrNull().value_or(std::vector<SyncHole>{});
    }

    // Members are built in this order and destroyed in reverse: the directory must exist before
    // the database file is opened in it, and must go last.
    QTemporaryDir m_dir;
    std::unique_ptr<ZavroDb> m_db;
    SyncHoleDao m_dao;
};

std::string text(const SqlRow &row, const char *column)
{
    return std::get<std::string>(*row.find(column));
}

} // namespace

TEST_F(SyncHoleDaoTest, RecordingAgainCountsUpAndKeepsTheFirstTime)
{
    const SyncHole hole{"t1", "a"};
    const auto first = record({hole, hole});
    ASSERT_EQ(first.size(), 1U); // listed twice, recorded once
    EXPECT_EQ(first[0].retryCount, 1);
    const auto firstAttempt = text(rows()[0], "last_attempt_at");

    const auto second = record({hole});
    ASSERT_EQ(second.size(), 1U);
    EXPECT_EQ(second[0].retryCount, 2);
    EXPECT_EQ(second[0].firstSeenAt, first[0].firstSeenAt);
    const auto stored = rows();
    ASSERT_EQ(stored.size(), 1U);
    EXPECT_EQ(std::get<std::int64_t>(*stored[0].find("retry_count")), 2);
    // The times are compared as text, and equality is allowed because both attempts can fall on
    // the same stored instant.
    EXPECT_GE(text(stored[0], "last_attempt_at"), firstAttempt);
}

TEST_F(SyncHoleDaoTest, TheCountStopsAtItsMaximum)
{
    record({{"t1", "a"}});
    // 2147483647 is the largest signed 32-bit value, so one more attempt would pass that range if
    // the DAO did not cap the count.
    ASSERT_TRUE(
        runTask(m_db->customStatement("UPDATE sync_holes SET retry_count = 2147483647")).ok());
    EXPECT_EQ(record({{"t1", "a"}})[0].retryCount, SyncHoleDao::maxRetryCount);
}

TEST_F(SyncHoleDaoTest, PeersAndScopesKeepIndependentHoles)
{
    record({{"t1", "a"}}, "", "p");
    record({{"t1", "a"}}, "o", "p");
    record({{"t1", "a"}}, "", "q");
    EXPECT_EQ(rows().size(), 3U);
    // The list may name a hole that was never recorded: t9/z is passed over and t1/a under scope o
    // is still removed.
    ASSERT_TRUE(runTask(m_dao.resolveSyncHoles({{"t1", "a"}, {"t9", "z"}}, "o", "p")).ok());
    EXPECT_EQ(rows("org_scope = 'o'").size(), 0U);
    EXPECT_EQ(rows().size(), 2U);
    // The removed hole left no counter behind, so recording it again starts at 1.
    EXPECT_EQ(record({{"t1", "a"}}, "o", "p")[0].retryCount, 1);
}

TEST_F(SyncHoleDaoTest, PagesMoveOnAndComeRound)
{
    EXPECT_TRUE(page(2).empty());
    EXPECT_TRUE(runTask(m_db->customSelect("SELECT * FROM sync_peers"))->empty());

    record({{"t2", "a"}, {"t1", "b"}, {"t1", "a"}});
    // With a limit of 2 and three holes, the second page is short and the third begins again from
    // the start. Holes come by hlc, then document id, not in the order recorded.
    const std::vector<std::vector<SyncHole>> expected = {
        {{"t1", "a"}, {"t1", "b"}}, {{"t2", "a"}}, {{"t1", "a"}, {"t1", "b"}}};
    for (const auto &next : expected)
        EXPECT_EQ(page(2), next);
}

TEST_F(SyncHoleDaoTest, APageLimitOutsideTheRangeFails)
{
    record({{"t1", "a"}});
    for (const int limit : {0, 401, -1}) {
        SCOPED_TRACE(limit);
        EXPECT_FALSE(runTask(m_dao.nextSyncHolePage(limit, "", "p")).ok());
    }
    // Refused calls must not write a peer row. 400 is the highest limit accepted.
    EXPECT_TRUE(runTask(m_db->customSelect("SELECT * FROM sync_peers"))->empty());
    EXPECT_EQ(page(400).size(), 1U);
}

TEST_F(SyncHoleDaoTest, MovingKeepsTheTargetsHolesAndSkipsTheExceptedPeer)
{
    record({{"t1", "a"}, {"t2", "b"}}, "", "recorder_parked:box:f1");
    record({{"t3", "c"}}, "", "recorder_parked:box:f2");
    record({{"t1", "a"}}, "", "box");
    record({{"t1", "a"}}, "", "box"); // the target's own hole, count 2

    // An empty id list means no documents and moves nothing, unlike nullopt, which sets no limit
    // on documents.
    EXPECT_EQ(
        runTask(m_dao.moveSyncHoles("recorder_parked:box:", "box", std::vector<std::string>{}))
            .value(),
        0);
    const auto moved = runTask(m_dao.moveSyncHoles("recorder_parked:box:", "box", std::nullopt,
                                                   std::string{"recorder_parked:box:f2"}));
    ASSERT_TRUE(moved.ok());
    // Both holes of f1 count as moved, including t1/a, which the target already had; that one
    // leaves f1 without adding a row.
    EXPECT_EQ(moved.value(), 2);
    const auto target = rows("remote_peer_id = 'box'");
    ASSERT_EQ(target.size(), 2U);
    EXPECT_EQ(std::get<std::int64_t>(*target[0].find("retry_count")), 2); // kept its counters
    EXPECT_EQ(rows("remote_peer_id = 'recorder_parked:box:f1'").size(), 0U);
    EXPECT_EQ(rows("remote_peer_id = 'recorder_parked:box:f2'").size(), 1U);
}

TEST_F(SyncHoleDaoTest, MovingByDocumentsBindsTheIdsInChunks)
{
    std::vector<SyncHole> holes;
    std::vector<std::string> ids;
    for (int i = 0; i < 1100; ++i) {
        const std::string id = "d" + std::to_string(i);
        ids.push_back(id);
        // Indices 0, 100 and so on up to 1000 give 11 holes spread over the 1100 ids, so losing a
        // chunk of 100 ids or more would lower the moved count.
        if (i % 100 == 0)
            holes.push_back({"t", id});
    }
    holes.push_back({"t", "other"});
    record(holes, "", "park:1");
    const auto moved = runTask(m_dao.moveSyncHoles("park:", "box", ids));
    ASSERT_TRUE(moved.ok()) << moved.failure().toString();
    EXPECT_EQ(moved.value(), 11);
    EXPECT_EQ(rows("remote_peer_id = 'park:1'").size(), 1U);
}

TEST_F(SyncHoleDaoTest, ThePrefixMatchesUpToButNotIncludingUPlusFFFF)
{
    // The bytes EF BF BF are U+FFFF, the excluded upper bound. The four-byte character sorts above
    // it, and prf lies past the prefix altogether, while the bare prefix itself is included.
    for (const char *peer : {"pre", "pre:x", "pre\xEF\xBF\xBF", "pre\xF0\x9F\x98\x80", "prf"})
        record({{"t", "a"}}, "", peer);
    const auto peers = runTask(m_dao.syncHolePeerIdsWithPrefix("pre"));
    ASSERT_TRUE(peers.ok());
    EXPECT_EQ(peers.value(), (std::set<std::string>{"pre", "pre:x"}));
}
