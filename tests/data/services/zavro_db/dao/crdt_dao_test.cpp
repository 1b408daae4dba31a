/*
 * Exercises CrdtDao and CrdtDocumentProjection on an SQLite database in a temporary directory and
 * reads the outcome back with plain SQL. Small builders make stamps, documents and changes;
 * CrdtDao::documentRow turns a document into a row bundle, which is stored by an upsert or an
 * ingress batch. The placement tests first store documents under an old type, entity and parent,
 * then write them under new ones by different routes and share one check of the table and its
 * indexes. Other tests cover resolved sync holes, bulk reads, the choice of organisation, reads of
 * the change log and the seed of the local clock.
 */
#include "data/services/zavro_db/dao/crdt_dao.h"

#include "data/services/zavro_db/crdt_document_projection.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QTemporaryDir>

#include <algorithm>
#include <set>
#include <tuple>
#include <variant>

using namespace zavro;
using zavro::test::runTask;

namespace {

// The middle member is fixed at 0, so two stamps of one node differ by millis alone. Tests that
// depend on which write is newer therefore only have to pick rising numbers.
Hlc daoHlc(std::int64_t millis, std::string node = "n1")
{
    return Hlc{millis, 0, std::move(node)};
}

// Starts with no fields, sets or flags, and with its meta stamps at 1. Anything a test adds at 2
// or later is thus newer than the document itself.
CrdtDocument daoDoc(const std::string &id, const std::string &type = "session")
{
    return CrdtDocument(
        id, CrdtMeta{daoHlc(1), daoHlc(1), std::nullopt, "u1", std::nullopt, std::nullopt}, type);
}

// Takes raw JSON rather than a string, so that a test can also store a value of the wrong type,
// such as the number 12 in a text field.
void setField(CrdtDocument &d, const std::string &name, nlohmann::ordered_json value, Hlc hlc)
{
    d.fields.set(name, LwwRegister{JsonValue(std::move(value)), std::move(hlc)});
}

// The one stamp serves as the entry's own, as its creation time and as that of the field write,
// which is why it is copied and not moved. Calling this twice with the same arguments gives the
// same change, which the duplicate append below relies on.
ChangeEntry change(const std::string &docId, Hlc hlc)
{
    return ChangeEntry{.hlc = hlc,
                       .createdAt = hlc,
                       .ownerId = "u1",
                       .documentId = docId,
                       .documentType = "session",
                       .operation = FieldSetOperation{"title", JsonValue("t"), hlc}};
}

// Member order matters: the database opens a path inside m_dir and the DAO is built on the
// database, so they are constructed in that order and destroyed in reverse, closing the database
// before its directory is removed. GoogleTest builds a new fixture for each test, so every test
// starts with an empty database.
class CrdtDaoTest : public testing::Test
{
protected:
    QTemporaryDir m_dir;
    ZavroDb m_db{m_dir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao m_dao{m_db};

    // Stores the document with no organisation, so org_id stays NULL until a change or an SQL
    // update sets it. A failed ASSERT here returns from put() only; the calling test runs on and
    // is reported as failed.
    void put(const CrdtDocument &d)
    {
        ASSERT_TRUE(runTask(m_dao.upsertDocument(m_db, CrdtDao::documentRow(d).value())).ok());
    }
    // Returns the first column of each row as text and ignores further columns. SQL NULL becomes
    // the word "NULL", so a stored text of that spelling would look the same. Queries that can
    // give several rows need an ORDER BY, since the results are compared as ordered lists.
    std::vector<std::string> column(const std::string &sql)
    {
        std::vector<std::string> out;
        const auto rows = runTask(m_db.customSelect(sql)).value();
        for (const auto &row : rows)
            out.push_back(isSqlNull(row.values()[0]) ? "NULL" : sqlValueText(row.values()[0]));
        return out;
    }
};

// The meta members and fields are the input, entity and parent the expected projection. An unset
// optional and an empty string are different inputs here: unset lets the fallback run, empty
// counts as a value.
struct EntityCase
{
    const char *name;
    std::optional<std::string> metaEntity;
    std::optional<std::string> metaParent;
    std::vector<std::pair<std::string, nlohmann::ordered_json>> fields;
    std::optional<std::string> entity;
    std::optional<std::string> parent;
};

// The entity comes from meta if set there, otherwise from the first usable field: an empty
// homeEntityId gives way to awayEntityId "e2", and the number 5 gives way to entity_id "e3". A
// parent that meta leaves unset takes the entity found, hence "e2" and "e3" twice. An empty meta
// value still wins: entity "" beats homeEntityId "e1", and parent "" beats entity "e1".
TEST(CrdtDocumentProjection, DerivesEntityAndParentWithTheirFallbacks)
{
    const EntityCase cases[] = {
        {"nothing", std::nullopt, std::nullopt, {}, std::nullopt, std::nullopt},
        {"empty home, away given",
         std::nullopt,
         std::nullopt,
         {{"homeEntityId", ""}, {"awayEntityId", "e2"}},
         "e2",
         "e2"},
        {"non-text entity skipped",
         std::nullopt,
         std::nullopt,
         {{"homeEntityId", 5}, {"entity_id", "e3"}},
         "e3",
         "e3"},
        {"meta entity wins, even empty", "", std::nullopt, {{"homeEntityId", "e1"}}, "", ""},
        {"empty meta parent wins", "e1", "", {}, "e1", ""},
    };
    for (const auto &c : cases) {
        // A new document for each case keeps the fields of one case from acting as fallbacks in
        // the next.
        auto d = daoDoc("d1");
        d.meta.entityId = c.metaEntity;
        d.meta.parentDocumentId = c.metaParent;
        for (const auto &[name, value] : c.fields)
            setField(d, name, value, daoHlc(2));
        const auto p = CrdtDocumentProjection::fromDocument(d).value();
        EXPECT_EQ(p.entityId, c.entity) << c.name;
        EXPECT_EQ(p.parentId, c.parent) << c.name;
    }
}

// Unlike a non-text homeEntityId, which is passed over, a timestamp of the wrong type makes the
// whole projection return an error.
TEST(CrdtDocumentProjection, ANumericTimestampFailsTheProjection)
{
    auto d = daoDoc("d1", "scene");
    setField(d, "timestamp", 12, daoHlc(2));
    EXPECT_FALSE(CrdtDocumentProjection::fromDocument(d).ok());
}

// The second write must take away child rows as well as add them: after it only "b" may be left in
// document_tags. Marking the document deleted sets is_deleted but keeps its row and the row of its
// remaining tag.
TEST_F(CrdtDaoTest, ChildRowsFollowTheCurrentSetElements)
{
    auto d = daoDoc("s1", "scene");
    SimpleOrSet tags;
    tags.add("a", daoHlc(2));
    tags.add("b", daoHlc(3));
    d.sets.set("tags", tags);
    put(d);
    EXPECT_EQ(column("SELECT tag FROM document_tags ORDER BY tag"),
              (std::vector<std::string>{"a", "b"}));
    // The removal at 4 is newer than the add of "a" at 2, so "a" leaves the current elements; "b",
    // added at 3, is untouched.
    tags.remove("a", daoHlc(4));
    d.sets.set("tags", tags);
    d.flags.set("deleted", LwwFlag{true, daoHlc(5)});
    put(d);
    EXPECT_EQ(column("SELECT tag FROM document_tags"), (std::vector<std::string>{"b"}));
    EXPECT_EQ(column("SELECT is_deleted FROM documents"), (std::vector<std::string>{"1"}));
    EXPECT_TRUE(column("SELECT player_id FROM document_players").empty());
}

// Describes one move: where the row sits before the write and where it must sit after. The id is
// both the document id and the label in failure messages.
struct PlacementCase
{
    const char *id;
    std::optional<std::string> storedEntity;
    std::optional<std::string> storedParent;
    std::string storedType;
    std::optional<std::string> entity;
    std::optional<std::string> parent;
    std::string type;
};

// The cases change type, entity and parent one at a time, plus one that changes nothing, because
// those three columns are the keys of the two indexes checked later. The ids and values are pasted
// into SQL between single quotes, so a new case must not contain an apostrophe.
const PlacementCase placementCases[] = {
    {"stays", "e1", "p1", "session", "e1", "p1", "session"},
    {"new parent", "e1", "p1", "session", "e1", "p2", "session"},
    {"parent cleared", "e1", "p1", "session", "e1", std::nullopt, "session"},
    {"parent given", "e1", std::nullopt, "session", "e1", "p2", "session"},
    {"other entity", "e1", std::nullopt, "session", "e2", std::nullopt, "session"},
    {"entity cleared", "e1", std::nullopt, "session", std::nullopt, std::nullopt, "session"},
    {"other type", "e1", "p1", "session", "e1", "p1", "scene"},
};

// The title tells the generations apart: rows stored beforehand carry "old" and rows under test
// "new", so a write that did not reach a document shows in its title.
CrdtDocument placed(const std::string &id, const std::optional<std::string> &entity,
                    const std::optional<std::string> &parent, const std::string &type,
                    const std::string &title, Hlc at)
{
    auto d = daoDoc(id, type);
    d.meta.entityId = entity;
    d.meta.parentDocumentId = parent;
    setField(d, "title", title, at);
    return d;
}

// Splits a placement test into set-up and check, leaving the test body to choose only the way the
// new rows are written.
class CrdtDaoPlacementTest : public CrdtDaoTest
{
protected:
    /// Stores every case's old placement and hands back the rows of the new ones, with a fresh
    /// document last.
    std::vector<DocumentRowBundle> storeOldPlacements()
    {
        std::vector<DocumentRowBundle> rows;
        for (const auto &c : placementCases) {
            // Only the old placement at stamp 2 is written here. The new one at stamp 3 is merely
            // built, so the caller decides how it reaches the database.
            put(placed(c.id, c.storedEntity, c.storedParent, c.storedType, "old", daoHlc(2)));
            rows.push_back(
                CrdtDao::documentRow(placed(c.id, c.entity, c.parent, c.type, "new", daoHlc(3)))
                    .value());
        }
        // "fresh" gets no old placement, which makes it the one row that has to be inserted; the
        // seven before it are updates.
        rows.push_back(
            CrdtDao::documentRow(placed("fresh", "e1", "p1", "session", "new", daoHlc(3))).value());
        return rows;
    }

    // Expects the new rows to have been written already. INDEXED BY makes SQLite use the named
    // index or reject the query, so the lookups below go through the indexes whose entries a move
    // has to change, and integrity_check compares table and indexes as a whole.
    void expectEveryIndexTrue()
    {
        EXPECT_EQ(column("PRAGMA integrity_check"), (std::vector<std::string>{"ok"}));
        // A single distinct title means that no row kept its "old" content.
        EXPECT_EQ(column("SELECT DISTINCT title FROM documents"),
                  (std::vector<std::string>{"new"}));
        for (const auto &c : placementCases) {
            const std::string id = c.id;
            // A case without a parent looks for "p-none", a parent that no case uses, and so
            // expects no row; a case with a parent expects its own row once.
            const auto parentIds =
                column("SELECT id FROM documents INDEXED BY idx_documents_parent "
                       "WHERE parent_id IS '" +
                       c.parent.value_or("p-none") + "' AND id = '" + id + "'");
            EXPECT_EQ(parentIds.size(), c.parent ? 1u : 0u) << id;
            // The comparison uses IS because entity_id = NULL is never true in SQL, and "entity
            // cleared" has to be found under NULL.
            const auto entityIds = column(
                "SELECT id FROM documents INDEXED BY idx_documents_type_entity WHERE type = '" +
                c.type + "' AND entity_id IS " + (c.entity ? "'" + *c.entity + "'" : "NULL") +
                " AND id = '" + id + "'");
            EXPECT_EQ(entityIds, (std::vector<std::string>{id})) << id;
        }
        // Looks at p1 from the other side, to catch rows that should have left it: "new parent"
        // and "parent cleared" began there and must be gone, while "stays", "other type" and the
        // inserted "fresh" belong there.
        EXPECT_EQ(column("SELECT id FROM documents INDEXED BY idx_documents_parent WHERE "
                         "parent_id = 'p1' ORDER BY id"),
                  (std::vector<std::string>{"fresh", "other type", "stays"}));
    }
};

// No placements are passed, so the write has to find out by itself which rows exist and where they
// sit.
TEST_F(CrdtDaoPlacementTest, IngressBatchKeepsEveryIndexTrueWhereverADocumentMoves)
{
    const auto rows = storeOldPlacements();
    ASSERT_TRUE(runTask(m_dao.writeIngressBatch(m_db, {}, rows)).ok());
    expectEveryIndexTrue();
}

TEST_F(CrdtDaoPlacementTest, IngressBatchGivenTheStoredPlacementsKeepsEveryIndexTrue)
{
    // An ingress chunk knows where the rows it read sit, and that the fresh document is absent.
    const auto rows = storeOldPlacements();
    // The map holds three states: an id with a placement is stored there, an id with nullopt is
    // known to be absent, and an id without an entry is unknown.
    KnownPlacements known;
    // The placement is taken from the old row, built from the same arguments that
    // storeOldPlacements() used. It has to describe what the table holds now, not where the
    // document is going.
    for (const auto &c : placementCases)
        known.emplace(c.id, CrdtDao::placementOf(
                                CrdtDao::documentRow(placed(c.id, c.storedEntity, c.storedParent,
                                                            c.storedType, "old", daoHlc(2)))
                                    .value()));
    known.emplace("fresh", std::nullopt);
    ASSERT_TRUE(runTask(m_dao.writeIngressBatch(m_db, {}, rows, {}, known)).ok());
    expectEveryIndexTrue();
}

TEST_F(CrdtDaoPlacementTest, AnIngressBatchBuiltAheadKeepsEveryIndexTrueAndNeedsEveryPlacement)
{
    // Not const, because the batch builder may take content out of the rows.
    auto rows = storeOldPlacements();
    KnownPlacements known;
    for (const auto &c : placementCases)
        known.emplace(c.id, CrdtDao::placementOf(
                                CrdtDao::documentRow(placed(c.id, c.storedEntity, c.storedParent,
                                                            c.storedType, "old", daoHlc(2)))
                                    .value()));
    std::vector<QueuedChange> changes;
    // Without the fresh document's absence the batch cannot be built ahead, and leaves the rows
    // and changes to the write that reads the placement.
    EXPECT_FALSE(CrdtDao::prepareIngressBatch(changes, rows, {}, known));
    // Counts the rows whose crdt_state still holds text. A refused build that had already moved
    // the state out would leave empty strings, and a later write of the same rows would store
    // them.
    const auto unbuilt = std::count_if(rows.begin(), rows.end(), [](const auto &row) {
        return std::any_of(row.document.begin(), row.document.end(), [](const auto &value) {
            const auto *state = std::get_if<std::string>(&value.value);
            return value.column == "crdt_state" && state && !state->empty();
        });
    });
    EXPECT_EQ(unbuilt, static_cast<std::ptrdiff_t>(rows.size()));
    // Recording the absence of "fresh" completes the map; the same call that was refused above now
    // yields a batch.
    known.emplace("fresh", std::nullopt);
    auto prepared = CrdtDao::prepareIngressBatch(changes, rows, {}, known);
    ASSERT_TRUE(prepared);
    // The keys of the prepared batch cover the document to be inserted too, not just those already
    // stored.
    EXPECT_TRUE(prepared->keys.contains(CrdtDao::documentIdKey("fresh")));
    // The batch is moved into the write, so it can be used once.
    ASSERT_TRUE(runTask(m_dao.writePreparedIngressBatch(m_db, std::move(*prepared))).ok());
    expectEveryIndexTrue();
}

TEST_F(CrdtDaoPlacementTest, AnIngressBatchLeavesTheRowsAsTheUpsertOfEachRowLeavesThem)
{
    // The batch updates the rows it knows to be stored by their id; the local write upserts the
    // same rows one by one. Both leave every column, rowid and index entry the same.
    QTemporaryDir otherDir;
    // The second database lives in its own directory and gets the same migration, so any
    // difference at the end comes from the way the rows were written.
    ZavroDb other{otherDir.filePath("zavro_db.sqlite").toStdString(), appSchemaMigration()};
    CrdtDao otherDao{other};
    const auto rows = storeOldPlacements();
    // Stores the old rows in the same order as storeOldPlacements() did. The comparison includes
    // rowid, which depends on the order of insertion.
    for (const auto &c : placementCases) {
        const auto old =
            placed(c.id, c.storedEntity, c.storedParent, c.storedType, "old", daoHlc(2));
        ASSERT_TRUE(
            runTask(otherDao.upsertDocument(other, CrdtDao::documentRow(old).value())).ok());
    }
    // The batch takes the organisation from the queued changes. The upsert below gets no change,
    // so org_id is added to a copy of each row by hand to make both sides equal.
    std::vector<QueuedChange> changes;
    for (const auto &row : rows)
        changes.push_back({change(row.id, daoHlc(3)), std::string{"o1"}});
    ASSERT_TRUE(runTask(m_dao.writeIngressBatch(m_db, changes, rows)).ok());
    for (const auto &row : rows) {
        auto upserted = row;
        upserted.document.push_back({"org_id", std::string{"o1"}});
        ASSERT_TRUE(runTask(otherDao.upsertDocument(other, upserted)).ok()) << row.id;
    }
    expectEveryIndexTrue();
    const auto rowsOf = [](ZavroDb &db, const char *sql) {
        return runTask(db.customSelect(sql)).value();
    };
    // Joins three reads into one list: the whole table with its rowid, which * alone need not
    // include, and then the keys of both indexes read through the indexes themselves. A stale or
    // lost index entry would show even where the table rows agree.
    const auto everything = [&rowsOf](ZavroDb &db) {
        std::vector<std::vector<SqlValue>> values;
        for (const char *sql :
             {"SELECT rowid, * FROM documents ORDER BY id",
              "SELECT type, entity_id, id FROM documents INDEXED BY idx_documents_type_entity "
              "ORDER BY type, entity_id, id",
              "SELECT parent_id, id FROM documents INDEXED BY idx_documents_parent "
              "WHERE parent_id IS NOT NULL ORDER BY parent_id, id"})
            for (const auto &row : rowsOf(db, sql))
                values.push_back(row.values());
        return values;
    };
    EXPECT_EQ(everything(m_db), everything(other));
}

TEST_F(CrdtDaoPlacementTest, AStoredRowThatIsGoneWhenTheIngressBatchRunsFailsTheWholeBatch)
{
    // A placement says the row is there; should it be gone after all, the update that finds no
    // row fails the batch, built ahead or not, instead of losing the document, and the batch
    // leaves nothing behind (the ingress then applies the chunk change by change).
    for (const bool ahead : {false, true}) {
        // The second round can use the same database: the failed batch of the first left nothing
        // behind, and storing the old placements again brings back the deleted row.
        auto rows = storeOldPlacements();
        KnownPlacements known;
        for (const auto &c : placementCases) {
            const auto old =
                placed(c.id, c.storedEntity, c.storedParent, c.storedType, "old", daoHlc(2));
            known.emplace(c.id, CrdtDao::placementOf(CrdtDao::documentRow(old).value()));
        }
        known.emplace("fresh", std::nullopt);
        // The row is deleted after its placement was noted, so the map now claims a row that does
        // not exist.
        ASSERT_TRUE(
            runTask(m_db.customStatement("DELETE FROM documents WHERE id = 'other type'")).ok());
        // One change goes along with the rows so that the empty change_log below shows that log
        // entries are undone together with the documents.
        const std::vector<QueuedChange> changes{{change("stays", daoHlc(3)), std::nullopt}};
        Result<void> written;
        if (ahead) {
            // Building succeeds, since it works from the map and is not given the database; the
            // absent row comes to light only when the batch is written.
            auto prepared = CrdtDao::prepareIngressBatch(changes, rows, {}, known);
            ASSERT_TRUE(prepared);
            written = runTask(m_dao.writePreparedIngressBatch(m_db, std::move(*prepared)));
        } else {
            written = runTask(m_dao.writeIngressBatch(m_db, changes, rows, {}, known));
        }
        EXPECT_FALSE(written.ok()) << ahead;
        // Rows that could have been updated must still read "old", and "fresh" must not have been
        // inserted, so no half of the batch survives.
        EXPECT_EQ(column("SELECT DISTINCT title FROM documents"), (std::vector<std::string>{"old"}))
            << ahead;
        EXPECT_EQ(column("SELECT COUNT(*) FROM documents WHERE id IN ('fresh', 'other type')"),
                  (std::vector<std::string>{"0"}))
            << ahead;
        EXPECT_EQ(column("SELECT COUNT(*) FROM change_log"), (std::vector<std::string>{"0"}))
            << ahead;
    }
}

TEST_F(CrdtDaoPlacementTest, AWriteGivenTheStoredRowKeepsEveryIndexTrueWhereverADocumentMoves)
{
    // The local write and the rebuild hand the row they read to the write.
    for (const auto &row : storeOldPlacements()) {
        // Each row is read just before its own write. "fresh" is not stored, so the read gives an
        // empty optional and the write gets a null pointer. The optional lives in the loop body
        // and so outlasts the task that uses the pointer.
        const auto stored = runTask(m_dao.getDocument(m_db, row.id)).value();
        ASSERT_TRUE(runTask(m_dao.upsertDocument(m_db, row, stored ? &*stored : nullptr)).ok())
            << row.id;
    }
    expectEveryIndexTrue();
}

// The same 300 holes are recorded for three pairs of scope and peer, so a delete that ignored the
// scope or the peer would remove too many and change one of the counts.
TEST_F(CrdtDaoTest, IngressBatchDeletesExactlyTheResolvedHolesOfEachPeerAndScope)
{
    SyncHoleDao holes(m_db);
    std::vector<SyncHole> many;
    // Each hole has its own stamp text, "t0" to "t299", while the documents repeat from d0 to d6;
    // t299, for example, belongs to d5.
    for (int i = 0; i < 300; ++i)
        many.push_back({"t" + std::to_string(i), "d" + std::to_string(i % 7)});
    ASSERT_TRUE(runTask(holes.recordSyncHoles(many, "o", "p")).ok());
    ASSERT_TRUE(runTask(holes.recordSyncHoles(many, "", "p")).ok());
    ASSERT_TRUE(runTask(holes.recordSyncHoles(many, "o", "q")).ok());
    std::vector<ResolvedSyncHole> resolved;
    // 260 of scope "o" (a full list and a padded one), three of scope "" (padded to four) and an
    // unknown hole; peer "q" keeps all of its holes.
    for (int i = 0; i < 260; ++i)
        resolved.push_back({many[static_cast<std::size_t>(i)], "o", "p"});
    for (int i : {5, 6, 299})
        resolved.push_back({many[static_cast<std::size_t>(i)], "", "p"});
    // t5 was recorded with d5, and no hole has d9, so this entry must match nothing instead of
    // matching on the stamp alone.
    resolved.push_back({SyncHole{"t5", "d9"}, "o", "p"});
    ASSERT_TRUE(runTask(m_dao.writeIngressBatch(m_db, {}, {}, resolved)).ok());

    EXPECT_EQ(column("SELECT COUNT(*) FROM sync_holes WHERE remote_peer_id = 'q'"),
              (std::vector<std::string>{"300"}));
    // Cuts off the leading "t" and compares as a number, because as text "t30" would sort after
    // "t260". Of the 300 holes, t0 to t259 are gone and 40 remain.
    EXPECT_EQ(column("SELECT hlc FROM sync_holes WHERE remote_peer_id = 'p' AND org_scope = 'o' "
                     "AND CAST(substr(hlc, 2) AS INTEGER) < 260"),
              std::vector<std::string>{});
    EXPECT_EQ(column("SELECT COUNT(*) FROM sync_holes WHERE remote_peer_id = 'p' AND "
                     "org_scope = 'o'"),
              (std::vector<std::string>{"40"}));
    // The three resolved holes are gone and their neighbour t7 is still there, which leaves 297 in
    // this scope.
    EXPECT_EQ(column("SELECT hlc FROM sync_holes WHERE remote_peer_id = 'p' AND org_scope = '' "
                     "AND hlc IN ('t5', 't6', 't299', 't7')"),
              (std::vector<std::string>{"t7"}));
    EXPECT_EQ(column("SELECT COUNT(*) FROM sync_holes WHERE remote_peer_id = 'p' AND "
                     "org_scope = ''"),
              (std::vector<std::string>{"297"}));
}

// 1001 ids need three statements: 500, 500 and 1. The only stored id comes last, so finding it
// shows that the short final list is read too. An empty list runs no statement and leaves the
// counter at 3.
TEST_F(CrdtDaoTest, BulkReadBindsAtMost500IdsPerStatement)
{
    put(daoDoc("d1"));
    std::vector<std::string> ids;
    for (int i = 0; i < 1000; ++i)
        ids.push_back("x" + std::to_string(i));
    ids.push_back("d1");
    const auto rows = runTask(m_dao.getDocumentsByIds(m_db, ids)).value();
    EXPECT_EQ(m_dao.documentReadStatements(), 3);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows[0].id, "d1");
    EXPECT_TRUE(runTask(m_dao.getDocumentsByIds(m_db, {})).value().empty());
    EXPECT_EQ(m_dao.documentReadStatements(), 3);
}

TEST_F(CrdtDaoTest, ListsOfEveryLengthReachEachListedRowOnce)
{
    // 520 stored documents with a change each and no row in the batch: the organisation update
    // binds a full list and a short one, both padded with repeats.
    std::vector<DocumentRowBundle> rows;
    std::vector<QueuedChange> changes;
    for (int i = 0; i < 520; ++i) {
        const std::string id = "d" + std::to_string(i);
        rows.push_back(CrdtDao::documentRow(daoDoc(id)).value());
        changes.push_back({change(id, daoHlc(10 + i)), std::string{"o1"}});
    }
    // The documents are stored first without an organisation. The second batch then brings only
    // changes, so org_id can reach the rows solely through the separate update.
    ASSERT_TRUE(runTask(m_dao.writeIngressBatch(m_db, {}, rows)).ok());
    ASSERT_TRUE(runTask(m_dao.writeIngressBatch(m_db, changes, {})).ok());
    EXPECT_EQ(column("SELECT COUNT(*) FROM documents WHERE org_id = 'o1'"),
              (std::vector<std::string>{"520"}));

    // With "missing" added, the lists hold 2, 4, 6, 201 and 502 ids; the last exceeds 500 and
    // needs a second statement.
    for (const std::size_t length : {1u, 3u, 5u, 200u, 501u}) {
        SCOPED_TRACE(length);
        std::vector<std::string> ids;
        for (std::size_t i = 0; i < length; ++i)
            ids.push_back("d" + std::to_string(i));
        ids.push_back("missing");
        const auto read = runTask(m_dao.getDocumentsByIds(m_db, ids)).value();
        // A multiset keeps duplicates, so a row returned twice would fail the comparison. The
        // expected side leaves out the last id, "missing", which is not stored.
        std::multiset<std::string> found;
        for (const auto &row : read)
            found.insert(row.id);
        EXPECT_EQ(found, std::multiset<std::string>(ids.begin(), ids.end() - 1));
        // An id that is not stored gets no entry at all, so the size equals length and not length
        // plus one.
        const auto orgs = runTask(m_dao.getOrgIdsForDocuments(m_db, ids)).value();
        EXPECT_EQ(orgs.size(), length);
        EXPECT_TRUE(std::all_of(orgs.begin(), orgs.end(),
                                [](const auto &entry) { return entry.second == "o1"; }));
    }
}

TEST_F(CrdtDaoTest, IngressBatchGivesADocumentWithoutOrganisationTheFirstOneListingIt)
{
    // Stored first: one document with an organisation, two without.
    put(daoDoc("owned"));
    put(daoDoc("unowned"));
    put(daoDoc("rowless"));
    ASSERT_TRUE(
        runTask(m_db.customStatement("UPDATE documents SET org_id = 'o2' WHERE id = 'owned'"))
            .ok());
    // Order decides here: oA comes first through "x" at 10, oB through "contested" at 11.
    // "contested" therefore goes to oA although oB listed it first. "rowless" is listed by oB
    // alone and gets oB, and "owned" keeps the o2 it already had.
    const std::vector<QueuedChange> changes = {
        {change("x", daoHlc(10)), std::string{"oA"}},
        {change("contested", daoHlc(11)), std::string{"oB"}},
        {change("contested", daoHlc(12)), std::string{"oA"}},
        {change("fresh", daoHlc(13)), std::string{"oA"}},
        {change("unowned", daoHlc(14)), std::string{"oA"}},
        {change("owned", daoHlc(15)), std::string{"oA"}},
        {change("rowless", daoHlc(16)), std::string{"oB"}},
        {change("none", daoHlc(17)), std::nullopt},
    };
    // "rowless" is left out on purpose: it is stored and has a change but no row in this batch,
    // and must still get its organisation.
    std::vector<DocumentRowBundle> rows;
    for (const char *id : {"x", "contested", "fresh", "unowned", "owned", "none"})
        rows.push_back(CrdtDao::documentRow(daoDoc(id)).value());
    ASSERT_TRUE(runTask(m_dao.writeIngressBatch(m_db, changes, rows)).ok());
    // "contested" is listed by oA (whose first change came first) and by oB.
    EXPECT_EQ(column("SELECT id || '=' || coalesce(org_id, 'NULL') FROM documents ORDER BY id"),
              (std::vector<std::string>{"contested=oA", "fresh=oA", "none=NULL", "owned=o2",
                                        "rowless=oB", "unowned=oA", "x=oA"}));
}

TEST_F(CrdtDaoTest, ChangesSinceFilterByVectorOrganisationAndQuarantine)
{
    put(daoDoc("d1"));
    // This first append also gives d1 the organisation o1. The later append under o2 must not
    // replace it, as the check of documents at the end of the filters shows.
    ASSERT_TRUE(runTask(m_dao.appendChange(m_db, change("d1", daoHlc(10, "A")), "o1")).ok());
    ASSERT_TRUE(
        runTask(m_dao.appendChange(m_db, change("d1", daoHlc(20, "A")), std::nullopt)).ok());
    ASSERT_TRUE(runTask(m_dao.appendChange(m_db, change("d1", daoHlc(5, "B")), "o2")).ok());
    ASSERT_TRUE(runTask(m_dao.appendChange(m_db, change("d1", daoHlc(6, "B")), "o1")).ok());
    // The same change again leaves the first row and its organisation.
    ASSERT_TRUE(runTask(m_dao.appendChange(m_db, change("d1", daoHlc(10, "A")), "o2")).ok());
    // Marks the change of node B at 6, which would otherwise pass the filter for o1; it must
    // appear in none of the lists below.
    ASSERT_TRUE(runTask(m_db.customStatement(
                            "UPDATE change_log SET quarantined_at = '2026-01-01T00:00:00Z' "
                            "WHERE hlc = ?",
                            {daoHlc(6, "B").toString()}))
                    .ok());
    const auto hlcs = [&](std::map<std::string, Hlc> vv, std::optional<std::string> org) {
        std::vector<std::string> out;
        const auto rows = runTask(m_dao.getChangesSince(m_db, vv, org)).value();
        for (const auto &row : rows)
            out.push_back(row.hlc);
        return out;
    };
    const auto a10 = daoHlc(10, "A").toString(), a20 = daoHlc(20, "A").toString(),
               b5 = daoHlc(5, "B").toString();
    // An empty vector returns all but the quarantined change. With A at 10, only A's later change
    // at 20 is left, and B, which the vector does not name, is returned in full. The filter for o1
    // drops b5 of o2 but keeps a20, which has no organisation.
    EXPECT_EQ(hlcs({}, std::nullopt), (std::vector<std::string>{a10, a20, b5}));
    EXPECT_EQ(hlcs({{"A", daoHlc(10, "A")}}, std::nullopt), (std::vector<std::string>{a20, b5}));
    EXPECT_EQ(hlcs({}, "o1"), (std::vector<std::string>{a10, a20}));
    EXPECT_EQ(column("SELECT org_id FROM documents"), (std::vector<std::string>{"o1"}));

    // A key is the stamp text, a NUL byte and the document id. The NUL is appended as a character,
    // since a C string literal would end at it.
    std::string key = daoHlc(6, "B").toString();
    key.push_back('\0');
    key += "d1";
    // The repeated key gives one row, while a key without a NUL and one with an empty stamp give
    // none. Lookup by key returns quarantined changes, unlike getChangesSince().
    const auto byKeys =
        runTask(m_dao.getChangesByKeys(m_db, {key, key, "no-nul", std::string(1, '\0') + "d1"}))
            .value();
    ASSERT_EQ(byKeys.size(), 1u);
    EXPECT_TRUE(byKeys[0].quarantinedAt.has_value());
}

// The read walks the (node, hlc) index instead of the log: each vector must still select exactly
// the rows a plain filter over the whole log selects, in log order.
TEST_F(CrdtDaoTest, ChangesSinceSelectsWhatAFilterOverTheWholeLogSelects)
{
    put(daoDoc("d1"));
    // Appended out of clock order, nodes interleaved, one node id sorting between two others and
    // one that is a prefix of another; one stamp of each kind quarantined, organisations mixed.
    const std::vector<std::tuple<std::int64_t, std::string, std::optional<std::string>>> appends{
        {30, "B", "o1"}, {10, "A", "o1"}, {31, "Bb", "o2"},         {11, "A", std::nullopt},
        {32, "B", "o2"}, {12, "A", "o1"}, {33, "Bb", std::nullopt}, {5, "C", "o1"},
        {34, "B", "o1"}, {13, "A", "o2"}, {6, "C", std::nullopt},   {35, "Bb", "o1"}};
    for (const auto &[millis, node, org] : appends)
        ASSERT_TRUE(
            runTask(m_dao.appendChange(m_db, change("d1", daoHlc(millis, node)), org)).ok());
    ASSERT_TRUE(runTask(m_db.customStatement(
                            "UPDATE change_log SET quarantined_at = '2026-01-01T00:00:00Z' "
                            "WHERE hlc IN (?, ?)",
                            {daoHlc(12, "A").toString(), daoHlc(33, "Bb").toString()}))
                    .ok());
    struct Row
    {
        std::string hlc, node;
        std::optional<std::string> org;
        bool quarantined;
    };
    // A copy of the log in id order, which is the order of the appends. The expected lists are
    // filtered from it in memory, independently of the query under test.
    std::vector<Row> log;
    const auto stored = runTask(m_db.customSelect("SELECT hlc, node_id, org_id, quarantined_at "
                                                  "FROM change_log ORDER BY id"))
                            .value();
    for (const auto &row : stored)
        log.push_back({sqlValueText(row.values()[0]), sqlValueText(row.values()[1]),
                       isSqlNull(row.values()[2]) ? std::nullopt
                                                  : std::optional(sqlValueText(row.values()[2])),
                       !isSqlNull(row.values()[3])});
    // All twelve appends must have become rows of their own, otherwise the expectations would be
    // drawn from a shorter log.
    ASSERT_EQ(log.size(), appends.size());

    struct Case
    {
        const char *name;
        std::map<std::string, Hlc> vector;
        std::optional<std::string> org;
    };
    // In the first case A after 11 leaves 13, since 12 is quarantined; B after 32 leaves 34, Bb
    // after 31 leaves 35, and C after 5 leaves 6. In log order that is 34, 13, 6, 35. The last
    // case is not empty either: the changes of A at 11 and C at 6 have no organisation and pass
    // any filter.
    const Case cases[] = {
        {"every node, in the middle",
         {{"A", daoHlc(11, "A")},
          {"B", daoHlc(32, "B")},
          {"Bb", daoHlc(31, "Bb")},
          {"C", daoHlc(5, "C")}},
         std::nullopt},
        {"every node, at its newest",
         {{"A", daoHlc(13, "A")},
          {"B", daoHlc(34, "B")},
          {"Bb", daoHlc(35, "Bb")},
          {"C", daoHlc(6, "C")}},
         std::nullopt},
        {"nodes left out", {{"Bb", daoHlc(31, "Bb")}}, std::nullopt},
        {"a node with no rows, one past every row",
         {{"Z", daoHlc(1, "Z")}, {"A", daoHlc(99, "A")}},
         std::nullopt},
        {"before every row", {{"A", daoHlc(1, "A")}, {"C", daoHlc(1, "C")}}, std::nullopt},
        {"with an organisation", {{"A", daoHlc(10, "A")}, {"B", daoHlc(30, "B")}}, "o1"},
        {"an organisation no row has", {{"C", daoHlc(5, "C")}}, "o9"},
    };
    for (const auto &c : cases) {
        std::vector<std::string> expected;
        for (const auto &row : log) {
            const auto entry = c.vector.find(row.node);
            // Compares the text forms, so it relies on them sorting in the order of the stamps. A
            // stamp equal to the vector's entry counts as seen.
            const bool newer = entry == c.vector.end() || row.hlc > entry->second.toString();
            const bool inOrg = !c.org || !row.org || *row.org == *c.org;
            if (newer && inOrg && !row.quarantined)
                expected.push_back(row.hlc);
        }
        std::vector<std::string> got;
        const auto rows = runTask(m_dao.getChangesSince(m_db, c.vector, c.org)).value();
        for (const auto &row : rows)
            got.push_back(row.hlc);
        // Neither list is sorted first, so this checks the order as well as the selection.
        EXPECT_EQ(got, expected) << c.name;
    }
}

// An empty database has no seed. The logged change at 30 then supplies one, and after the clock
// has moved to 50 the stored state is newer than the log and wins.
TEST_F(CrdtDaoTest, ClockSeedTakesTheNewerOfStateAndLog)
{
    EXPECT_EQ(runTask(m_dao.loadLocalClockSeed("n1")).value(), std::nullopt);
    ASSERT_TRUE(runTask(m_dao.appendChange(m_db, change("d1", daoHlc(30)), std::nullopt)).ok());
    EXPECT_EQ(runTask(m_dao.loadLocalClockSeed("n1")).value(), daoHlc(30));
    ASSERT_TRUE(runTask(m_dao.advanceLocalClock(m_db, daoHlc(50))).ok());
    // Advancing to an older stamp succeeds but changes nothing: the state stays at 50, so the
    // clock cannot run backwards.
    ASSERT_TRUE(runTask(m_dao.advanceLocalClock(m_db, daoHlc(40))).ok());
    EXPECT_EQ(column("SELECT last_hlc FROM hlc_state"),
              (std::vector<std::string>{daoHlc(50).toString()}));
    EXPECT_EQ(runTask(m_dao.loadLocalClockSeed("n1")).value(), daoHlc(50));
}

// Both places have to be cleared together, because getChangesSince() filters by the organisation
// in the log and not by that of the document.
TEST_F(CrdtDaoTest, ReassignWithoutOrganisationClearsRowAndLog)
{
    put(daoDoc("d1"));
    ASSERT_TRUE(runTask(m_dao.appendChange(m_db, change("d1", daoHlc(10)), "o1")).ok());
    ASSERT_TRUE(runTask(m_dao.reassignDocumentOrg(m_db, "d1", std::nullopt)).ok());
    EXPECT_EQ(column("SELECT org_id FROM documents"), (std::vector<std::string>{"NULL"}));
    EXPECT_EQ(column("SELECT org_id FROM change_log"), (std::vector<std::string>{"NULL"}));
    // The result tells two cases apart: d1 is stored without an organisation and maps to nullopt,
    // while the unknown "zz" has no entry.
    const auto orgs = runTask(m_dao.getOrgIdsForDocuments(m_db, {"d1", "zz"})).value();
    ASSERT_EQ(orgs.size(), 1u);
    EXPECT_EQ(orgs.at("d1"), std::nullopt);
}

} // namespace
