/*
 * Checks the storage of CRDT snapshots and the clearing of a replica. A generation is begun in
 * status "writing", becomes "ready" through markSnapshotReady and only then can be the latest of
 * its organisation. Frontiers hold one stamp per organisation and node, never fall back and can
 * raise a version vector. ReplicaClearTest fills the tables for two organisations and for rows
 * without one, then compares row counts before and after clearing or wiping.
 */
#include "data/services/zavro_db/dao/crdt_snapshot_dao.h"

#include "data/services/zavro_db/dao/crdt_dao.h"
#include "tests/data/services/zavro_db/dao/dao_test_db.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using namespace zavro;
using zavro::test::runTask;

namespace {

Hlc snapshotDaoHlc(std::int64_t millis, std::string node = "n1")
{
    return Hlc{millis, 0, std::move(node)};
}

VersionVector snapshotDaoVv(std::initializer_list<std::pair<std::string, Hlc>> entries)
{
    VersionVector vector;
    for (const auto &[node, hlc] : entries)
        vector.set(node, hlc);
    return vector;
}

class CrdtSnapshotDaoTest : public zavro::test::DaoTestDb
{
protected:
    CrdtDao m_crdt{*m_db};
    CrdtSnapshotDao m_dao{m_crdt};

    // The default condition "1" is true for every row. count(*) returns one row even for an empty
    // table, so front() always has something to read.
    std::int64_t count(const std::string &table, const std::string &where = "1")
    {
        return std::get<std::int64_t>(
            rows("SELECT count(*) FROM " + table + " WHERE " + where).front().values()[0]);
    }
    void exec(const std::string &sql)
    {
        const auto done = runTask(m_db->customStatement(sql));
        ASSERT_TRUE(done.ok()) << done.failure().toString();
    }
};

TEST_F(CrdtSnapshotDaoTest, AGenerationNeedsItsThreeValuesAndDefaultsTheRest)
{
    const auto &table = crdtSnapshotGenerationDescription();
    // Each pass leaves out one of the three values, so every insert must fail for that column
    // alone.
    for (const char *missing : {"source_generation", "frontier", "sha256"}) {
        SCOPED_TRACE(missing);
        ColumnValues values;
        for (const auto &[column, value] : std::vector<std::pair<std::string_view, SqlValue>>{
                 {"source_generation", std::int64_t{7}}, {"frontier", "{}"}, {"sha256", "ab"}})
            if (column != missing)
                values.push_back({column, value});
        EXPECT_FALSE(runTask(m_db->insert(table, values)).ok());
    }
    // Fields that are not set fall to their defaults: an empty scope, 0 bytes, status "writing"
    // and no ready time.
    CrdtSnapshotGenerationTableCompanion record;
    record.sourceGeneration = 7;
    record.frontier = std::string{"{}"};
    record.sha256 = std::string{"ab"};
    const auto id = runTask(m_db->insert(table, record.toColumns().value()));
    ASSERT_TRUE(id.ok()) << id.failure().toString();
    const auto generations = runTask(m_dao.generations(*m_db)).value();
    ASSERT_EQ(generations.size(), 1u);
    EXPECT_EQ(generations[0].orgScope, "");
    EXPECT_EQ(generations[0].stateBytes, 0);
    EXPECT_EQ(generations[0].status, "writing");
    EXPECT_FALSE(generations[0].readyAt.has_value());
    // The unique key is (org_scope, source_generation).
    EXPECT_FALSE(runTask(m_db->insert(table, record.toColumns().value())).ok());
}

TEST_F(CrdtSnapshotDaoTest, DeletingAGenerationCascadesToItsDocumentsOnly)
{
    // Here 3 is the source generation, while the returned id is the table row's own key, which the
    // other tables refer to.
    const auto id =
        runTask(m_dao.beginSnapshotGeneration(*m_db, snapshotDaoVv({{"n1", snapshotDaoHlc(5)}}),
                                              "o1", "ab", 3, 10))
            .value();
    exec("INSERT INTO crdt_snapshot_documents (generation_id, document_id, document_type, "
         "crdt_state, state_bytes) VALUES (" +
         std::to_string(id) + ", 'd1', 'session', '{}', 2)");
    exec("INSERT INTO crdt_consolidated_changes (hlc, document_id, generation_id) VALUES ('x', "
         "'d1', " +
         std::to_string(id) + ")");
    // Both rows inserted above carry the generation's id, but only the snapshot document goes with
    // it; the consolidated change stays. A foreign key cascade in SQLite runs only where the
    // connection enforces foreign keys.
    exec("DELETE FROM crdt_snapshot_generations");
    EXPECT_EQ(count("crdt_snapshot_documents"), 0);
    EXPECT_EQ(count("crdt_consolidated_changes"), 1);
}

TEST_F(CrdtSnapshotDaoTest, StoredRowsSurviveTheirJsonForm)
{
    const auto id =
        runTask(m_dao.beginSnapshotGeneration(*m_db, snapshotDaoVv({{"n1", snapshotDaoHlc(5)}}),
                                              "o1", "ab", 3, 10))
            .value();
    // Marking it ready fills the ready time, so the round trip below covers that optional field
    // with a value.
    ASSERT_TRUE(runTask(m_dao.markSnapshotReady(*m_db, id)).ok());
    const auto generation = runTask(m_dao.generations(*m_db)).value().front();
    const auto json = generation.toJson();
    // With alphabetically sorted keys "createdAt" would come before "id", so this checks that the
    // JSON keeps the order of insertion.
    EXPECT_EQ(json.begin().key(), "id");
    EXPECT_TRUE(json.at("createdAt").is_number_integer());
    // Whole milliseconds: the stored text keeps no more.
    EXPECT_EQ(DbCrdtSnapshotGeneration::fromJson(json).value(), generation);
    // The frontier is stored as JSON text, an object from node to stamp text.
    EXPECT_EQ(generation.frontier, "{\"n1\":\"" + snapshotDaoHlc(5).toString() + "\"}");
}

TEST_F(CrdtSnapshotDaoTest, TheLatestGenerationIsTheNewestReadyOneOfTheOrganisation)
{
    // Without a ready generation the answer is 0 and not an error.
    EXPECT_EQ(runTask(m_dao.latestSnapshotGenerationForOrg(*m_db, "o1")).value(), 0);
    const auto first = runTask(m_dao.beginSnapshotGeneration(*m_db, {}, "o1", "a", 4, 0)).value();
    ASSERT_TRUE(runTask(m_dao.markSnapshotReady(*m_db, first)).ok());
    runTask(m_dao.beginSnapshotGeneration(*m_db, {}, "o1", "b", 9, 0)).value(); // still writing
    const auto other = runTask(m_dao.beginSnapshotGeneration(*m_db, {}, "o2", "c", 12, 0)).value();
    ASSERT_TRUE(runTask(m_dao.markSnapshotReady(*m_db, other)).ok());
    // The answer is the source generation 4, not a row id: 9 is higher but still being written,
    // and 12 is ready but belongs to o2.
    EXPECT_EQ(runTask(m_dao.latestSnapshotGenerationForOrg(*m_db, "o1")).value(), 4);
    const auto generations = runTask(m_dao.generations(*m_db)).value();
    EXPECT_EQ(generations[0].status, "ready");
    EXPECT_TRUE(generations[0].readyAt.has_value());
}

TEST_F(CrdtSnapshotDaoTest, FrontiersOnlyMoveForwardAndRaiseAVersionVector)
{
    // Inserted without a snapshot generation, so the check below sees the column's default, 0.
    exec("INSERT INTO crdt_snapshot_frontiers (org_scope, node_id, hlc) VALUES ('o1', 'a', '" +
         snapshotDaoHlc(50, "a").toString() + "')");
    EXPECT_EQ(runTask(m_dao.frontiers(*m_db)).value().front().snapshotGeneration, 0);
    // For node a the offered 40 is below the stored 50, so the stamp stays at 50, yet the row's
    // generation still rises to 8. Node b has no row and gets one at 30.
    ASSERT_TRUE(
        runTask(m_dao.persistSnapshotFrontier(
                    *m_db, "o1",
                    snapshotDaoVv({{"a", snapshotDaoHlc(40, "a")}, {"b", snapshotDaoHlc(30, "b")}}),
                    8))
            .ok());
    ASSERT_TRUE(runTask(m_dao.persistSnapshotFrontier(
                            *m_db, "o2", snapshotDaoVv({{"c", snapshotDaoHlc(90, "c")}}), 2))
                    .ok());
    const std::vector<DbCrdtSnapshotFrontier> stored{
        {"o1", "a", snapshotDaoHlc(50, "a").toString(), 8},
        {"o1", "b", snapshotDaoHlc(30, "b").toString(), 8},
        {"o2", "c", snapshotDaoHlc(90, "c").toString(), 2},
    };
    EXPECT_EQ(runTask(m_dao.frontiers(*m_db)).value(), stored);

    // A later entry stays, an earlier or missing one takes the frontier's stamp; with an
    // organisation given, the others' frontiers do not count.
    const auto merged =
        runTask(m_dao.mergeSnapshotFrontier(
                    *m_db,
                    snapshotDaoVv({{"a", snapshotDaoHlc(60, "a")}, {"b", snapshotDaoHlc(10, "b")}}),
                    "o1"))
            .value();
    // a keeps its own 60 against the frontier's 50, b rises from 10 to 30, and c is absent because
    // only o2 knows it.
    EXPECT_EQ(merged,
              snapshotDaoVv({{"a", snapshotDaoHlc(60, "a")}, {"b", snapshotDaoHlc(30, "b")}}));
    // Without an organisation the frontiers of all count, so an empty vector gains a, b and c.
    const auto all = runTask(m_dao.mergeSnapshotFrontier(*m_db, {}, std::nullopt)).value();
    EXPECT_EQ(all.size(), 3u);
}

/// Rows of one organisation in every table the clear touches, another organisation's, and rows
/// without organisation.
class ReplicaClearTest : public CrdtSnapshotDaoTest
{
protected:
    // Adds rows for one organisation: the given number of documents, each with a tag and a player,
    // two log rows, and one row in every other table. Call it once per organisation on an empty
    // store, as ids and stamps are built from the name and would repeat.
    void seed(const std::string &org, int documents)
    {
        // An empty organisation is written in two ways: as NULL in the org_id of documents and
        // change_log, but as an empty string in the scope columns and in sync_peers.
        const std::string orgValue = org.empty() ? "NULL" : "'" + org + "'";
        const std::string scope = org.empty() ? "''" : "'" + org + "'";
        // The recursive query counts from 1 to the given number, giving ids such as o1-d1 and
        // o1-d2. It starts with a row of its own, so even 0 would yield one document.
        exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < " +
             std::to_string(documents) +
             ") INSERT INTO documents (id, type, crdt_state, org_id, created_hlc, updated_hlc) "
             "SELECT '" +
             org + "-d' || i, 'session', '{}', " + orgValue + ", 'c', 'u' FROM n");
        // The prefix limits the copy to this organisation's documents. For the empty name the
        // pattern is '-d%', which does not match o1-d1, as that id starts with another letter.
        exec("INSERT INTO document_tags SELECT id, 'tag' FROM documents WHERE id LIKE '" + org +
             "-d%'");
        exec("INSERT INTO document_players SELECT id, 'p' FROM documents WHERE id LIKE '" + org +
             "-d%'");
        // A change of another organisation's document is logged under this one.
        exec("INSERT INTO change_log (hlc, node_id, document_id, document_type, operation, "
             "org_id, quarantined_at) VALUES ('h1" +
             org + "', 'n', 'o2-d1', 'session', '{}', " + orgValue + ", NULL), ('h2" + org +
             "', 'n', '" + org + "-d1', 'session', '{}', " + orgValue +
             ", '2026-01-01T00:00:00Z')");
        exec("INSERT INTO sync_holes (org_scope, remote_peer_id, hlc, document_id, first_seen_at, "
             "last_attempt_at) VALUES (" +
             scope + ", 'peer', 'h', 'd', '2026-01-01T00:00:00Z', '2026-01-01T00:00:00Z')");
        exec("INSERT INTO sync_peers (peer_id, org_id, version_vector) VALUES ('peer', " + scope +
             ", '{}')");
        const auto generation =
            runTask(m_dao.beginSnapshotGeneration(*m_db, {}, org, "ab", 1, 0)).value();
        const auto g = std::to_string(generation);
        // No column list is given, so the values must follow the table's order: generation,
        // document, type, state, bytes.
        exec("INSERT INTO crdt_snapshot_documents VALUES (" + g + ", '" + org +
             "-d1', 'session', '{}', 2)");
        exec("INSERT INTO crdt_consolidated_changes (hlc, document_id, generation_id) VALUES ('h" +
             org + "', 'd', " + g + ")");
        exec("INSERT INTO crdt_snapshot_frontiers (org_scope, node_id, hlc) VALUES (" + scope +
             ", 'n', 'h')");
    }
    // hlc_state is counted along with the replica tables, so a clear that touched the clock would
    // show up too.
    std::map<std::string, std::int64_t> counts()
    {
        std::map<std::string, std::int64_t> out;
        for (const char *table :
             {"documents", "document_tags", "document_players", "change_log", "sync_holes",
              "sync_peers", "crdt_snapshot_generations", "crdt_snapshot_documents",
              "crdt_consolidated_changes", "crdt_snapshot_frontiers", "hlc_state"})
            out[table] = count(table);
        return out;
    }
};

TEST_F(ReplicaClearTest, ClearingRemovesExactlyOneOrganisationsRows)
{
    seed("o1", 1001); // more ids than one statement may bind
    seed("o2", 2);
    seed("", 1);
    // Writes the clock's row, which has to survive the clear.
    ASSERT_TRUE(runTask(m_crdt.advanceLocalClock(*m_db, snapshotDaoHlc(7))).ok());
    // Starts from the counts after seeding and subtracts what o1 brought in: 1001 from the three
    // document tables and one from each of the six others below.
    auto expected = counts();
    for (const char *table : {"documents", "document_tags", "document_players"})
        expected[table] -= 1001;
    for (const char *table :
         {"sync_holes", "sync_peers", "crdt_snapshot_generations", "crdt_snapshot_documents",
          "crdt_consolidated_changes", "crdt_snapshot_frontiers"})
        expected[table] -= 1;
    // Both log rows of o1 go, even the one that names o2-d1: the organisation recorded in the log
    // decides, not the document's.
    expected["change_log"] -= 2;

    // The closure is kept in a variable because the coroutine reads the captured this from it, so
    // it must live until the task ends. It is also run a second time below.
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> clear =
        [this](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        co_return co_await m_crdt.clearReplicaForOrg(tx, "o1");
    };
    ASSERT_TRUE(runTask(m_db->transaction<void>(clear)).ok());
    EXPECT_EQ(counts(), expected);
    // Three remain: two documents of o2 and the one without an organisation.
    EXPECT_EQ(count("documents", "org_id IS NULL OR org_id = 'o2'"), 3);
    EXPECT_EQ(count("document_tags", "document_id = 'o2-d1'"), 1);
    EXPECT_EQ(count("documents", "org_id = 'o1'"), 0);

    // An organisation without documents or generations still loses its log, peers and frontier.
    ASSERT_TRUE(runTask(m_db->transaction<void>(clear)).ok());
    // The second clear finds nothing left of o1, so it must succeed and leave every count as it
    // was.
    EXPECT_EQ(counts(), expected);
}

TEST_F(ReplicaClearTest, AWipeEmptiesEveryCrdtTableButTheClock)
{
    // The first wipe runs before anything is seeded, so it must succeed on a fresh database as
    // well.
    ASSERT_TRUE(runTask(m_crdt.wipeAll(*m_db)).ok());
    seed("o1", 3);
    seed("", 1);
    ASSERT_TRUE(runTask(m_crdt.advanceLocalClock(*m_db, snapshotDaoHlc(7))).ok());
    ASSERT_TRUE(runTask(m_crdt.wipeAll(*m_db)).ok());
    // After the wipe every table must be at 0 except hlc_state, which keeps the one row written by
    // advanceLocalClock.
    for (const auto &[table, rowCount] : counts())
        EXPECT_EQ(rowCount, table == "hlc_state" ? 1 : 0) << table;
}

} // namespace
