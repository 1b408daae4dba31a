/*
 * Checks that document rows are recomputed from the operations in change_log: for one document,
 * for the whole store and while an older file is migrated. The fixture plants rows with an
 * outdated state and log entries by raw SQL, runs the rebuild and reads the rows back through
 * CrdtDao, so a title that is still 'stale' means the rebuild left the row alone. Which change
 * wins depends on its stamp, and quarantined changes count or not by their reason. The last test
 * does without the fixture: it fills a version 33 file over a plain SQLite connection, migrates
 * it, closes it and then opens it as ZavroDb.
 */
#include "data/services/zavro_db/dao/crdt_document_rebuild.h"

#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/schema/app_schema_migration.h"
#include "data/services/zavro_db/schema/zavro_schema.h"
#include "tests/data/services/zavro_db/dao/dao_test_db.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>

#include <fstream>
#include <iterator>

using namespace zavro;
using zavro::test::runTask;

namespace {

Hlc rebuildHlc(std::int64_t millis, std::string node = "n1")
{
    return Hlc{millis, 0, std::move(node)};
}

std::string titleOperation(const std::string &title, const Hlc &hlc)
{
    return CrdtOperation(FieldSetOperation{"title", JsonValue(title), hlc}).toJson().dump();
}

class CrdtDocumentRebuildTest : public zavro::test::DaoTestDb
{
protected:
    // The base class, and with it m_db, is constructed before this member, so the database is
    // already open here.
    CrdtDao m_crdt{*m_db};

    /// A stored row whose state says nothing of the log: the rebuild must replace it.
    void storeRow(const std::string &id, const std::string &type,
                  const std::string &extra = "NULL, NULL, 'e1', 'u1'")
    {
        // The state carries no title although the column says 'stale', and stamp 1 lies below
        // every stamp the tests log, so a change that counts must win over it.
        const CrdtDocument stale(
            id, CrdtMeta{rebuildHlc(1), rebuildHlc(1), "e1", "u1", std::nullopt, std::nullopt},
            type);
        // extra is pasted in as SQL and must give exactly four values, for parent_id, parent_map,
        // entity_id and owner_id in that order. Strings bring their own quotes so that NULL can be
        // given too. Nothing is escaped, so no argument may hold a single quote.
        exec("INSERT INTO documents (id, type, parent_id, parent_map, entity_id, owner_id, "
             "crdt_state, org_id, created_hlc, updated_hlc, title) VALUES ('" +
             id + "', '" + type + "', " + extra + ", '" + stale.toJson().dump() + "', 'o1', '" +
             rebuildHlc(1).toString() + "', '" + rebuildHlc(1).toString() + "', 'stale')");
    }
    // Without a reason the row is live, with both quarantine columns NULL; a reason fills both.
    // The node_id column is taken from the stamp, so the two cannot disagree.
    void logChange(const std::string &id, const std::string &type, const std::string &title,
                   const Hlc &hlc, const char *reason = nullptr)
    {
        const std::string mark =
            reason ? "'2026-01-01T00:00:00Z', '" + std::string{reason} + "'" : "NULL, NULL";
        exec("INSERT INTO change_log (hlc, node_id, document_id, document_type, operation, "
             "quarantined_at, quarantine_reason) VALUES ('" +
             hlc.toString() + "', '" + hlc.nodeId + "', '" + id + "', '" + type + "', '" +
             titleOperation(title, hlc) + "', " + mark + ")");
    }
    // A failed ASSERT leaves only this helper: the failure is recorded, but the calling test runs
    // on.
    void exec(const std::string &sql)
    {
        const auto done = runTask(m_db->customStatement(sql));
        ASSERT_TRUE(done.ok()) << sql << ": " << done.failure().toString();
    }
    // The outer value() unwraps the query's result, the inner one the row that may be missing, so
    // the id must exist.
    DbDocument stored(const std::string &id)
    {
        return runTask(m_crdt.getDocument(*m_db, id)).value().value();
    }
    Result<bool> rebuild(const std::string &id)
    {
        return runTask(rematerializeCrdtDocumentFromChangeLog(m_crdt, *m_db, id));
    }
};

TEST_F(CrdtDocumentRebuildTest, ADocumentIsRebuiltFromItsApplicableChangesOnly)
{
    struct Case
    {
        const char *name;
        std::vector<std::pair<const char *, const char *>> changes; // title, quarantine reason
        bool rebuilt;
        const char *title;
    };
    // The reason decides whether a quarantined change counts: one that failed on reception is
    // skipped, an own change refused by the other side is applied. With nothing applicable the
    // rebuild answers false and the row keeps its title.
    const Case cases[] = {
        {"no changes", {}, false, "stale"},
        {"only failed receptions", {{"x", "ingress_apply_failed"}}, false, "stale"},
        {"a refused own change counts", {{"mine", "sync_write_forbidden"}}, true, "mine"},
        {"live and failed", {{"live", nullptr}, {"bad", "ingress_apply_failed"}}, true, "live"},
    };
    int n = 0;
    for (const auto &c : cases) {
        SCOPED_TRACE(c.name);
        // A fresh id per case (d1 to d4) keeps the cases apart although they share one database.
        const std::string id = "d" + std::to_string(++n);
        storeRow(id, "session");
        // Stamps rise within a case. In the last one "live" gets 10 and "bad" gets 11, so if the
        // failed change counted, its later stamp would make the title "bad".
        std::int64_t stamp = 10;
        for (const auto &[title, reason] : c.changes)
            logChange(id, "session", title, rebuildHlc(stamp++), reason);
        EXPECT_EQ(rebuild(id).value(), c.rebuilt);
        EXPECT_EQ(stored(id).title, std::optional<std::string>{c.title});
    }
    // An unknown id is no error, only false, and it creates no row: the count stays at the four
    // stored by the cases.
    EXPECT_FALSE(rebuild("no-such-document").value());
    EXPECT_EQ(std::get<std::int64_t>(rows("SELECT count(*) FROM documents").front().values()[0]),
              4);
}

TEST_F(CrdtDocumentRebuildTest, StampsDecideWhateverTheLogOrderAndTheRowKeepsItsIdentity)
{
    storeRow("s1", "scene", "'parent', 'scenes', 'e1', NULL");
    storeRow("x1", "session", "'parent', 'scenes', 'e1', 'u1'");
    // The later stamp is logged first.
    logChange("s1", "scene", "late", rebuildHlc(30));
    logChange("s1", "scene", "early", rebuildHlc(20));
    logChange("x1", "session", "t", rebuildHlc(5));
    // The result counts documents, not changes: three changes were logged, but for two documents.
    EXPECT_EQ(runTask(rematerializeCrdtDocumentsFromChangeLog(m_crdt, *m_db)).value(), 2);

    const auto scene = stored("s1");
    EXPECT_EQ(scene.title, std::optional<std::string>{"late"});
    // The update stamp rises to the newest change, while the creation stamp stays at the row's 1
    // and does not move to the earliest logged change, 20.
    EXPECT_EQ(scene.updatedHlc, rebuildHlc(30).toString());
    EXPECT_EQ(scene.createdHlc, rebuildHlc(1).toString());
    EXPECT_EQ(scene.parentId, std::optional<std::string>{"parent"});
    EXPECT_EQ(scene.parentMap, std::optional<std::string>{"scenes"});
    // The row's NULL owner comes back as an empty string; the 'u1' in the stale state is not taken
    // over.
    EXPECT_EQ(scene.ownerId, std::optional<std::string>{""});
    EXPECT_EQ(scene.orgId, std::optional<std::string>{"o1"});
    const auto state = CrdtDao::decodeDocument(scene).value();
    EXPECT_EQ(state.meta.parentDocumentId, std::optional<std::string>{"parent"});

    // A session has no parent of its own: its columns come from the projection (the entity).
    const auto session = stored("x1");
    EXPECT_EQ(session.parentId, std::optional<std::string>{"e1"});
    EXPECT_EQ(session.parentMap, std::nullopt);
    EXPECT_EQ(CrdtDao::decodeDocument(session).value().meta.parentDocumentId, std::nullopt);
}

TEST_F(CrdtDocumentRebuildTest, AChangeOfAnotherTypeFailsAndChangesNothing)
{
    storeRow("d1", "session");
    storeRow("d2", "session");
    // d1 could be rebuilt by itself, but d2 has a change logged under another type. The run over
    // all documents must then leave d1 as it was too, not only d2.
    logChange("d1", "session", "fine", rebuildHlc(10));
    logChange("d2", "scene", "wrong", rebuildHlc(11));
    // Every column is taken, in a fixed order, so the later comparison also notices changes
    // outside the title.
    const auto before = rows("SELECT * FROM documents ORDER BY id");
    const auto all = runTask(rematerializeCrdtDocumentsFromChangeLog(m_crdt, *m_db));
    ASSERT_FALSE(all.ok());
    EXPECT_EQ(all.failure().message(),
              std::optional<std::string>{"Change 2 has type scene, expected session for d2."});
    EXPECT_FALSE(rebuild("d2").ok());
    EXPECT_EQ(rows("SELECT * FROM documents ORDER BY id"), before);
}

TEST_F(CrdtDocumentRebuildTest, AnEmptyStoreRebuildsNothing)
{
    // A logged change without a documents row is no reason to create one: the rebuild counts 0 and
    // the table stays empty.
    logChange("orphan", "session", "t", rebuildHlc(10));
    EXPECT_EQ(runTask(rematerializeCrdtDocumentsFromChangeLog(m_crdt, *m_db)).value(), 0);
    EXPECT_TRUE(rows("SELECT id FROM documents").empty());
}

TEST(CrdtDocumentRebuildUpgrade, UpgradingAVersion33FileRebuildsItsDocuments)
{
    // Declared before the databases, so it is destroyed after them and the directory is removed
    // only once the file is closed.
    QTemporaryDir dir;
    const auto path = dir.filePath("old.sqlite").toStdString();
    {
        // The inner block ends this connection, and the statements declared after it, before
        // ZavroDb opens the same file.
        SQLite::Database db(path, SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
        std::ifstream fixture(std::string{ZAVRO_FIXTURES_DIR} + "/zavro_db/schema_v33.sql");
        // If the fixture cannot be read this runs an empty script without an error; the first
        // insert then fails for want of its table.
        db.exec(std::string{std::istreambuf_iterator<char>(fixture), {}});
        const CrdtDocument stale(
            "d1", CrdtMeta{rebuildHlc(1), rebuildHlc(1), "e1", "u1", std::nullopt, std::nullopt},
            "session");
        // title is left NULL, so the "rebuilt" found at the end can only come from the logged
        // change.
        SQLite::Statement row(db, "INSERT INTO documents (id, type, crdt_state, created_hlc, "
                                  "updated_hlc) VALUES ('d1', 'session', ?, ?, ?)");
        row.bind(1, stale.toJson().dump());
        row.bind(2, rebuildHlc(1).toString());
        row.bind(3, rebuildHlc(1).toString());
        row.exec();
        SQLite::Statement change(db,
                                 "INSERT INTO change_log (hlc, node_id, document_id, "
                                 "document_type, operation) VALUES (?, 'n1', 'd1', 'session', ?)");
        change.bind(1, rebuildHlc(9).toString());
        change.bind(2, titleOperation("rebuilt", rebuildHlc(9)));
        change.exec();
        // A row from before this program whose log it cannot read keeps its state.
        db.exec("INSERT INTO documents (id, type, crdt_state, created_hlc, updated_hlc, title) "
                "VALUES ('old', 'scene', '{}', 'h1', 'h1', 'kept')");
        db.exec("INSERT INTO change_log (hlc, node_id, document_id, document_type, operation) "
                "VALUES ('h1', 'n1', 'old', 'scene', '{}')");
        // The migration must succeed although the log of 'old' cannot be rebuilt: one unreadable
        // document must not keep the whole file from upgrading.
        const auto migrated = migrateZavroSchema(db, appSchemaMigrationOptions());
        ASSERT_TRUE(migrated.ok()) << migrated.failure().toString();
    }
    ZavroDb db(path, appSchemaMigration());
    const auto rows =
        runTask(
            db.customSelect(
                "SELECT title, updated_hlc FROM documents WHERE id IN ('d1', 'old') ORDER BY id"))
            .value();
    // 'd1' sorts before 'old', so index 0 is the rebuilt row and index 1 the one left as it was.
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0].values()[0], SqlValue{std::string{"rebuilt"}});
    EXPECT_EQ(rows[0].values()[1], SqlValue{rebuildHlc(9).toString()});
    EXPECT_EQ(rows[1].values()[0], SqlValue{std::string{"kept"}});
}

} // namespace
