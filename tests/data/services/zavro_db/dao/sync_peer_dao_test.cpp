/*
 * Tests what is stored per sync peer, a version vector and a scan cursor, and the local vector
 * computed from the change log and the snapshot frontiers. Both stored values map nodes to Hlc
 * stamps: writing the vector replaces it, upserting a cursor replaces the cursor alone, and
 * merging raises the cursor node by node. The fixture adds log and frontier rows by direct SQL, so
 * that the DAO's answers can be compared with known tables.
 */
#include "data/services/zavro_db/dao/sync_peer_dao.h"

#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/zavro_db.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <memory>
#include <string>
#include <utility>
#include <vector>

using namespace zavro;
using zavro::test::runTask;

namespace {

Hlc stamp(std::int64_t millis, const std::string &node)
{
    return {millis, 0, node};
}

VersionVector vectorOf(std::vector<std::pair<std::string, Hlc>> entries)
{
    VersionVector vector;
    for (auto &[node, hlc] : entries)
        vector.set(node, hlc);
    return vector;
}

class SyncPeerDaoTest : public testing::Test
{
protected:
    SyncPeerDaoTest()
        : m_db(std::make_unique<ZavroDb>(m_dir.filePath("zavro_db.sqlite").toStdString(),
                                         appSchemaMigration())),
          m_dao(*m_db)
    {}

    // ASSERT_TRUE leaves only this helper, not the calling test, so the test goes on after a
    // failed statement with the failure recorded.
    void exec(const std::string &sql, SqlArgs args = {})
    {
        const auto done = runTask(m_db->customStatement(sql, std::move(args)));
        ASSERT_TRUE(done.ok()) << done.failure().toString();
    }
    // orgId is an SqlValue so that a change can belong to no organisation, passed as SqlNull. By
    // default quarantined_at stays null; true fills in a fixed timestamp.
    void logChange(const Hlc &hlc, const std::string &documentId, SqlValue orgId,
                   bool quarantined = false)
    {
        exec("INSERT INTO change_log (hlc, node_id, document_id, document_type, operation, org_id, "
             "quarantined_at) VALUES (?, ?, ?, 'session', '{}', ?, ?)",
             {hlc.toString(), hlc.nodeId, documentId, std::move(orgId),
              quarantined ? SqlValue{std::string{"2024-01-01T00:00:00.000Z"}} : SqlValue{}});
    }
    void frontier(const std::string &orgScope, const Hlc &hlc)
    {
        exec("INSERT INTO crdt_snapshot_frontiers (org_scope, node_id, hlc) VALUES (?, ?, ?)",
             {orgScope, hlc.nodeId, hlc.toString()});
    }
    // A peer can have a row for each organisation, so both keys are needed to pick exactly one.
    SqlRow peerRow(const std::string &peerId, const std::string &orgId)
    {
        auto rows = runTask(m_db->customSelect(
            "SELECT * FROM sync_peers WHERE peer_id = ? AND org_id = ?", {peerId, orgId}));
        EXPECT_TRUE(rows.ok());
        EXPECT_EQ(rows->size(), 1U);
        return rows->front();
    }

    QTemporaryDir m_dir;
    std::unique_ptr<ZavroDb> m_db;
    SyncPeerDao m_dao;
};

} // namespace

TEST_F(SyncPeerDaoTest, StoresAndReplacesAVersionVectorUnderTheEmptyScope)
{
    // A peer with no row reads as an empty vector, not as a failure.
    EXPECT_TRUE(runTask(m_dao.getVersionVector("p"))->empty());
    const auto first = vectorOf({{"A", stamp(5, "A")}, {"B", stamp(2, "B")}});
    ASSERT_TRUE(runTask(m_dao.updateVersionVector("p", first)).ok());
    EXPECT_EQ(runTask(m_dao.getVersionVector("p")).value(), first);
    const auto peer = runTask(m_dao.getSyncPeer("p"));
    ASSERT_TRUE(peer.ok() && peer.value());
    EXPECT_EQ(peer.value()->orgId, "");
    ASSERT_TRUE(peer.value()->lastSyncAt.has_value());
    EXPECT_FALSE(peer.value()->lastSyncAt->isUtc()); // the local time

    // The second vector has no B; reading it back unchanged shows that the old value is replaced,
    // not merged.
    const auto second = vectorOf({{"A", stamp(9, "A")}});
    ASSERT_TRUE(runTask(m_dao.updateVersionVector("p", second)).ok());
    EXPECT_EQ(runTask(m_dao.getVersionVector("p")).value(), second);
}

TEST_F(SyncPeerDaoTest, TwoRowsOfOnePeerIdFailInsteadOfPickingOne)
{
    // The same peer id under o1 and o2 gives two rows. The reads below take only the peer id, so
    // they can't tell which is meant and must fail.
    ASSERT_TRUE(runTask(m_dao.upsertScanCursor("p", "o1", {})).ok());
    ASSERT_TRUE(runTask(m_dao.upsertScanCursor("p", "o2", {})).ok());
    EXPECT_FALSE(runTask(m_dao.getSyncPeer("p")).ok());
    EXPECT_FALSE(runTask(m_dao.getVersionVector("p")).ok());
}

TEST_F(SyncPeerDaoTest, AScanCursorUpsertChangesOnlyTheCursor)
{
    const auto vector = vectorOf({{"A", stamp(5, "A")}});
    ASSERT_TRUE(runTask(m_dao.updateVersionVector("p", vector)).ok());
    // The hole cursor is filled in by SQL so that the compared columns hold real values before the
    // upsert; had they been null, overwriting them with null would go unseen.
    exec("UPDATE sync_peers SET hole_cursor_hlc = 'h', hole_cursor_document_id = 'd'");
    const auto before = peerRow("p", "");
    const auto cursor = vectorOf({{"B", stamp(3, "B")}});
    ASSERT_TRUE(runTask(m_dao.upsertScanCursor("p", "", cursor)).ok());
    const auto after = peerRow("p", "");
    for (const char *column :
         {"version_vector", "last_sync_at", "hole_cursor_hlc", "hole_cursor_document_id"}) {
        SCOPED_TRACE(column);
        EXPECT_EQ(*after.find(column), *before.find(column));
    }
    EXPECT_EQ(runTask(m_dao.getScanCursor("p", "")).value(), cursor);

    ASSERT_TRUE(runTask(m_dao.upsertScanCursor("q", "o1", cursor)).ok());
    // An upsert that creates the row has no vector to keep and stores the empty JSON object.
    EXPECT_EQ(*peerRow("q", "o1").find("version_vector"), SqlValue{std::string{"{}"}});
}

TEST_F(SyncPeerDaoTest, AMissingOrEmptyScanCursorReadsAsEmpty)
{
    EXPECT_TRUE(runTask(m_dao.getScanCursor("none", ""))->empty());
    // Row n leaves scan_cursor out, and row e holds an empty string, which is not valid JSON but
    // still counts as no cursor.
    exec("INSERT INTO sync_peers (peer_id, version_vector, org_id) VALUES ('n', '{}', 'o')");
    exec("INSERT INTO sync_peers (peer_id, version_vector, org_id, scan_cursor) "
         "VALUES ('e', '{}', 'o', '')");
    EXPECT_TRUE(runTask(m_dao.getScanCursor("n", "o"))->empty());
    EXPECT_TRUE(runTask(m_dao.getScanCursor("e", "o"))->empty());
}

TEST_F(SyncPeerDaoTest, AStoredVectorThatIsNotValidFailsTheRead)
{
    // In turn: a list instead of an object, a number instead of a stamp, text that does not parse
    // as a stamp, and broken JSON.
    for (const char *stored : {"[]", R"({"A":1})", R"({"A":"nonsense"})", "{"}) {
        SCOPED_TRACE(stored);
        exec("DELETE FROM sync_peers");
        // org_id is left out, yet the cursor is read under the empty scope, so the test rests on
        // the column's default. A row that was not found would read as an empty cursor, and the
        // expected failure would not come.
        exec("INSERT INTO sync_peers (peer_id, version_vector, scan_cursor) VALUES ('p', ?, ?)",
             {std::string{stored}, std::string{stored}});
        EXPECT_FALSE(runTask(m_dao.getVersionVector("p")).ok());
        EXPECT_FALSE(runTask(m_dao.getScanCursor("p", "")).ok());
    }
}

TEST_F(SyncPeerDaoTest, MergingRaisesEachNodeAndKeepsTheRest)
{
    // Merging an empty vector into a missing cursor must not create a row.
    ASSERT_TRUE(runTask(m_dao.mergeScanCursor("p", "o", {})).ok());
    EXPECT_EQ(runTask(m_db->customSelect("SELECT * FROM sync_peers"))->size(), 0U);

    ASSERT_TRUE(runTask(m_dao.upsertScanCursor(
                            "p", "o", vectorOf({{"A", stamp(10, "A")}, {"B", stamp(4, "B")}})))
                    .ok());
    struct Case
    {
        const char *name;
        std::int64_t advancedA;
        std::int64_t expectedA;
    };
    // The cases share one row and run in this order, starting with A at 10: 20 raises it, 20 again
    // changes nothing, and 15 is lower and leaves it at 20. B is absent from each merge and stays
    // at 4.
    const Case cases[] = {{"greater", 20, 20}, {"equal", 20, 20}, {"smaller", 15, 20}};
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_TRUE(
            runTask(m_dao.mergeScanCursor("p", "o", vectorOf({{"A", stamp(c.advancedA, "A")}})))
                .ok());
        EXPECT_EQ(runTask(m_dao.getScanCursor("p", "o")).value(),
                  vectorOf({{"A", stamp(c.expectedA, "A")}, {"B", stamp(4, "B")}}));
    }
    // Another organisation keeps its own cursor.
    EXPECT_TRUE(runTask(m_dao.getScanCursor("p", "other"))->empty());
}

TEST_F(SyncPeerDaoTest, OverlappingMergesKeepEveryAdvance)
{
    // Both merges are created before either is run to its end. If each read the cursor before the
    // other wrote, the later write would drop A or B, so reading and writing must not be split by
    // another merge.
    auto first = m_dao.mergeScanCursor("p", "o", vectorOf({{"A", stamp(3, "A")}}));
    auto second = m_dao.mergeScanCursor("p", "o", vectorOf({{"B", stamp(7, "B")}}));
    ASSERT_TRUE(runTask(std::move(first)).ok());
    ASSERT_TRUE(runTask(std::move(second)).ok());
    EXPECT_EQ(runTask(m_dao.getScanCursor("p", "o")).value(),
              vectorOf({{"A", stamp(3, "A")}, {"B", stamp(7, "B")}}));
}

TEST_F(SyncPeerDaoTest, TheLocalVectorIsTheLogMaximumRaisedToTheFrontiers)
{
    EXPECT_TRUE(runTask(m_dao.computeLocalVersionVector())->empty());
    EXPECT_TRUE(runTask(m_dao.computeLocalVersionVectorForOrg("o1"))->empty());

    logChange(stamp(5, "A"), "d1", std::string{"o1"});
    logChange(stamp(8, "A"), "d2", std::string{"o2"});
    logChange(stamp(3, "B"), "d1", std::string{"o1"});
    logChange(stamp(9, "B"), "d3", SqlNull{});
    logChange(stamp(6, "D"), "d1", std::string{"o1"}, true); // quarantined still counts
    frontier("o1", stamp(7, "A"));
    frontier("o2", stamp(2, "C"));
    frontier("o1", stamp(1, "E"));

    // For A, the log's 8 beats the frontier's 7. C and E have no log rows and come from the
    // frontiers alone, and B's 9 counts although it has no organisation.
    EXPECT_EQ(runTask(m_dao.computeLocalVersionVector()).value(), vectorOf({{"A", stamp(8, "A")},
                                                                            {"B", stamp(9, "B")},
                                                                            {"D", stamp(6, "D")},
                                                                            {"C", stamp(2, "C")},
                                                                            {"E", stamp(1, "E")}}));
    // Limited to o1, A's log maximum is 5 and the o1 frontier lifts it to 7. B falls to 3, and C
    // is missing because its frontier belongs to o2.
    EXPECT_EQ(runTask(m_dao.computeLocalVersionVectorForOrg("o1")).value(),
              vectorOf({{"A", stamp(7, "A")},
                        {"B", stamp(3, "B")},
                        {"D", stamp(6, "D")},
                        {"E", stamp(1, "E")}}));
}

// The vector is read node by node from the (node, hlc) index; it must hold what the grouped
// maximum over the whole log holds, in the same node order, whichever rows of a node belong to
// other organisations or to none.
TEST_F(SyncPeerDaoTest, TheLocalVectorHoldsWhatTheGroupedMaximumOfTheLogHolds)
{
    // B's newest rows are of another organisation and of none, Bb sorts between B and C, C has
    // rows of o2 only, D of o1 only and one quarantined.
    logChange(stamp(5, "B"), "d1", std::string{"o1"});
    logChange(stamp(9, "B"), "d2", std::string{"o2"});
    logChange(stamp(11, "B"), "d3", SqlNull{});
    logChange(stamp(4, "Bb"), "d1", std::string{"o1"});
    logChange(stamp(7, "B"), "d4", std::string{"o1"});
    logChange(stamp(6, "C"), "d1", std::string{"o2"});
    logChange(stamp(2, "D"), "d1", std::string{"o1"});
    logChange(stamp(3, "D"), "d2", std::string{"o1"}, true);
    logChange(stamp(8, "A"), "d5", SqlNull{});
    // Column 0 is the node and column 1 its maximum. MAX works on the stored text, so the text
    // order of stamps must agree with their Hlc order.
    const auto grouped = [&](const std::string &sql, SqlArgs args) {
        VersionVector vector;
        const auto rows = runTask(m_db->customSelect(sql, std::move(args))).value();
        for (const auto &row : rows)
            vector.set(sqlValueText(row.values()[0]),
                       Hlc::parse(sqlValueText(row.values()[1])).value());
        return vector;
    };
    const auto all =
        grouped("SELECT node_id, MAX(hlc) AS max_hlc FROM change_log GROUP BY node_id", {});
    // The nodes are A, B, Bb, C and D. No frontiers are recorded in this test, so the DAO's result
    // must equal the log's maxima alone.
    EXPECT_EQ(all.size(), 5U);
    EXPECT_EQ(runTask(m_dao.computeLocalVersionVector()).value(), all);
    // o3 has no changes, so both sides must be empty for it.
    for (const std::string org : {"o1", "o2", "o3"}) {
        EXPECT_EQ(runTask(m_dao.computeLocalVersionVectorForOrg(org)).value(),
                  grouped("SELECT node_id, MAX(hlc) AS max_hlc FROM change_log WHERE org_id = ? "
                          "GROUP BY node_id",
                          {org}))
            << org;
    }
    // Written out by hand as a check on the grouped query too: B's 9 and 11 are passed over for 7,
    // and D takes the quarantined 3.
    EXPECT_EQ(runTask(m_dao.computeLocalVersionVectorForOrg("o1")).value(),
              vectorOf({{"B", stamp(7, "B")}, {"Bb", stamp(4, "Bb")}, {"D", stamp(3, "D")}}));
}
