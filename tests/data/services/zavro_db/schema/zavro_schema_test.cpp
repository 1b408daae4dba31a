/*
 * Runs the schema migration on real SQLite files in a temporary directory and checks what it
 * leaves behind. New files are compared with a stored dump; older ones are loaded from a script
 * for their version, upgraded and compared with a new file's schema. Further tests make an upgrade
 * fail part way and look at the version and objects that remain, and at a second run. The last
 * group looks at rows, since a step can produce the right columns and still lose data. Helpers
 * turn values into text, so most comparisons are between strings.
 */
#include "data/services/zavro_db/schema/zavro_schema.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Statement.h>
#include <gtest/gtest.h>

#include <QDateTime>
#include <QTemporaryDir>

#include <chrono>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <vector>

using namespace zavro;

namespace {

std::string fixturePath(const std::string &name)
{
    // The macro has to expand to a string literal, as QStringLiteral accepts nothing else.
    const auto dir = QStringLiteral(ZAVRO_FIXTURES_DIR);
    return dir.toStdString() + "/zavro_db/" + name;
}

std::string readFile(const std::string &path)
{
    std::ifstream in(path);
    // Without this a missing fixture would read as empty text, and an empty script would run
    // without an error.
    if (!in)
        throw std::runtime_error("cannot read fixture " + path);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// SQL null becomes the word NULL while an empty text stays empty, so expected rows can tell the
// two apart. A stored text "NULL" would look like a null.
std::string columnText(const SQLite::Column &column)
{
    return column.isNull() ? "NULL" : column.getString();
}

// Rows come in the order the query gives them. Callers that expect several rows add ORDER BY or
// depend on the stored order on purpose. A query on a table that does not exist throws, so an
// empty result also proves that the table is there.
std::vector<std::vector<std::string>> rows(SQLite::Database &db, const std::string &sql)
{
    SQLite::Statement query(db, sql);
    std::vector<std::vector<std::string>> out;
    while (query.executeStep()) {
        std::vector<std::string> row;
        for (int i = 0; i < query.getColumnCount(); ++i)
            row.push_back(columnText(query.getColumn(i)));
        out.push_back(std::move(row));
    }
    return out;
}

using Rows = std::vector<std::vector<std::string>>;

// Lists the objects in the order SQLite returns them, without sorting, so a change in the order of
// creation shows up as a difference too. Indexes that SQLite makes by itself have no SQL text and
// end in NULL.
std::string masterDump(SQLite::Database &db)
{
    std::string out;
    for (const auto &row : rows(db, "SELECT type, name, tbl_name, sql FROM sqlite_master"))
        out += row[0] + "|" + row[1] + "|" + row[2] + "|" + row[3] + "\n";
    return out;
}

/// Tables with their columns, keys and foreign keys, and indexes with their columns, each as a set:
/// what an upgraded file must share with a new one, whatever order ALTER TABLE left the columns in.
std::map<std::string, Rows> normalisedSchema(SQLite::Database &db)
{
    // Keys are "table " or "index " plus the name; as the map sorts them, the order in which
    // objects were created drops out of the comparison.
    std::map<std::string, Rows> schema;
    // The steps empty the old document tables of files from versions 5 to 12 but keep them.
    for (const auto &table :
         rows(db, "SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT IN "
                  "('document_table', 'change_log_table')")) {
        const auto &name = table[0];
        SQLite::Statement columns(
            db, "SELECT name, type, \"notnull\", dflt_value, pk FROM pragma_table_info(?) "
                "ORDER BY name");
        columns.bind(1, name);
        auto &entry = schema["table " + name];
        while (columns.executeStep())
            entry.push_back({columnText(columns.getColumn(0)), columnText(columns.getColumn(1)),
                             columnText(columns.getColumn(2)), columnText(columns.getColumn(3)),
                             columnText(columns.getColumn(4))});
        // Foreign keys go into the entry of their table, marked "fk" to keep them apart from the
        // column rows.
        SQLite::Statement keys(
            db, "SELECT \"table\", \"from\", \"to\", on_delete FROM pragma_foreign_key_list(?)");
        keys.bind(1, name);
        while (keys.executeStep())
            entry.push_back({"fk", columnText(keys.getColumn(0)), columnText(keys.getColumn(1)),
                             columnText(keys.getColumn(2)), columnText(keys.getColumn(3))});
        SQLite::Statement indexes(db, "SELECT name, \"unique\", partial FROM pragma_index_list(?)");
        indexes.bind(1, name);
        while (indexes.executeStep()) {
            // The first row holds the table and the unique and partial flags, the rows after it
            // one column each. A plain partial index on two columns of t gives {t, 0, 1}, {a},
            // {b}. Column order is kept here, because it changes what an index can serve.
            Rows index{{name, columnText(indexes.getColumn(1)), columnText(indexes.getColumn(2))}};
            SQLite::Statement info(db, "SELECT name FROM pragma_index_info(?) ORDER BY seqno");
            info.bind(1, indexes.getColumn(0).getString());
            while (info.executeStep())
                index.push_back({columnText(info.getColumn(0))});
            schema["index " + indexes.getColumn(0).getString()] = index;
        }
    }
    return schema;
}

/// The entries in which two schemas differ, empty when they are equal.
std::string schemaDifference(const std::map<std::string, Rows> &actual,
                             const std::map<std::string, Rows> &expected)
{
    std::string out;
    // This pass finds what is extra or different, the next one what is missing. Neither alone
    // would notice both an added and a lost table.
    for (const auto &[name, entry] : actual) {
        const auto it = expected.find(name);
        if (it == expected.end())
            out += "unexpected " + name + "\n";
        else if (it->second != entry)
            out += "different " + name + "\n";
    }
    for (const auto &[name, entry] : expected) {
        if (!actual.contains(name))
            out += "missing " + name + "\n";
    }
    return out;
}

// SQLite reports 0 for a file in which no version was ever set.
int userVersion(SQLite::Database &db)
{
    return db.execAndGet("PRAGMA user_version").getInt();
}

// Each test gets a fixture object and so a directory of its own, which QTemporaryDir removes at
// the end. Files of one test cannot reach another.
class ZavroSchemaTest : public testing::Test
{
protected:
    // Opening the same name twice within a test gives the same file, with whatever it already
    // holds.
    SQLite::Database open(const char *name = "zavro_db.sqlite") const
    {
        return SQLite::Database(m_dir.filePath(name).toStdString(),
                                SQLite::OPEN_READWRITE | SQLite::OPEN_CREATE);
    }
    /// A new file loaded from the script of an older version; each call gets a file of its own.
    SQLite::Database openFixture(int version)
    {
        // The counter gives old_1.sqlite, old_2.sqlite and so on, so a test that loops over
        // versions loads each script into an empty file.
        const auto file = "old_" + std::to_string(++m_files) + ".sqlite";
        auto db = open(file.c_str());
        char name[32];
        // Versions are padded to two digits: 4 reads schema_v04.sql and 34 reads schema_v34.sql.
        std::snprintf(name, sizeof name, "schema_v%02d.sql", version);
        // The script also has to set user_version, because the migration picks its steps by it;
        // the upgrade test checks this before it migrates.
        db.exec(readFile(fixturePath(name)));
        return db;
    }
    /// A new file's schema with the partial index that every file upgraded through version 17
    /// keeps.
    std::map<std::string, Rows> upgradedTarget() const
    {
        auto db = open("fresh.sqlite");
        EXPECT_TRUE(migrateZavroSchema(db).ok());
        // A new file does not have this index, as the golden test asserts, so it is added here by
        // hand. Without it each upgraded file would be reported with an unexpected index.
        db.exec(idxDownloadOriginEvict.sql);
        return normalisedSchema(db);
    }
    QTemporaryDir m_dir;
    int m_files = 0;
};

// Each number needs a schema script of that version among the fixtures.
constexpr int fixtureVersions[] = {4, 11, 13, 16, 24, 28, 33, 34};

} // namespace

TEST_F(ZavroSchemaTest, AFreshFileHoldsTheGoldenVersion35Schema)
{
    auto db = open();
    ASSERT_TRUE(migrateZavroSchema(db).ok());
    const auto dump = masterDump(db);
    // Set once to write the dump after a deliberate schema change; review the diff before
    // committing.
    if (qEnvironmentVariableIsSet("ZAVRO_WRITE_GOLDEN"))
        std::ofstream(fixturePath("schema_v35.txt")) << dump;
    // The temporary stream above is closed at the end of its statement, so a run that writes the
    // golden file reads back the complete new text.
    EXPECT_EQ(dump, readFile(fixturePath("schema_v35.txt")));
    EXPECT_EQ(userVersion(db), 35);
    // This setting belongs to the connection and is not stored in the file, so the migration has
    // to see to it at every start.
    EXPECT_EQ(db.execAndGet("PRAGMA foreign_keys").getInt(), 1);
    EXPECT_EQ(
        rows(db, "SELECT name FROM sqlite_master WHERE name = 'idx_download_origin_evict'").size(),
        0u);
}

TEST_F(ZavroSchemaTest, TheRegistryCreatesWhatTheFileHolds)
{
    auto db = open();
    ASSERT_TRUE(migrateZavroSchema(db).ok());
    std::vector<std::string> registered;
    for (const auto &entity : allSchemaEntities())
        registered.push_back(schemaEntityName(entity));
    // Names beginning with sqlite_ belong to SQLite itself and are not in the registry.
    std::vector<std::string> stored;
    for (const auto &row :
         rows(db, "SELECT name FROM sqlite_master WHERE name NOT LIKE 'sqlite_%'"))
        stored.push_back(row[0]);
    // Compares vectors, not sets: the registry order must also be the order of creation.
    EXPECT_EQ(stored, registered);
    // The registry holds four entities besides the tables. A new one that is not a table changes
    // this number.
    EXPECT_EQ(allTables().size() + 4, registered.size());
}

TEST_F(ZavroSchemaTest, AFailedCreateLeavesTheNewFileEmpty)
{
    auto db = open();
    // The view hides the documents table from CREATE TABLE IF NOT EXISTS; its index then fails.
    db.exec("CREATE VIEW documents AS SELECT 1 AS type, 2 AS entity_id, 3 AS parent_id");
    const auto created = migrateZavroSchema(db);
    ASSERT_FALSE(created.ok());
    // Only the view made above is left. Whatever the migration had created before the failure is
    // gone again, so creating a new file is all or nothing, unlike an upgrade, whose finished
    // steps stay.
    EXPECT_EQ(masterDump(db),
              "view|documents|documents|CREATE VIEW documents AS SELECT 1 AS type, 2 AS "
              "entity_id, 3 AS parent_id\n");
    EXPECT_EQ(userVersion(db), 0);
}

TEST_F(ZavroSchemaTest, DeletingASnapshotGenerationCascadesToItsDocuments)
{
    auto db = open();
    ASSERT_TRUE(migrateZavroSchema(db).ok());
    db.exec(
        "INSERT INTO crdt_snapshot_generations (org_scope, source_generation, frontier, sha256) "
        "VALUES ('org-1', 7, '{}', 'ab')");
    // Generation 1 is the row inserted just before, the first in its table.
    db.exec("INSERT INTO crdt_snapshot_documents (generation_id, document_id, document_type, "
            "crdt_state, "
            "state_bytes) VALUES (1, 'doc-1', 'scene', '{}', 2)");
    // The cascade needs foreign keys switched on, which the migration did on this connection.
    db.exec("DELETE FROM crdt_snapshot_generations");
    EXPECT_EQ(rows(db, "SELECT * FROM crdt_snapshot_documents").size(), 0u);
}

TEST_F(ZavroSchemaTest, BooleanColumnsRefuseOtherValuesThanZeroAndOne)
{
    auto db = open();
    ASSERT_TRUE(migrateZavroSchema(db).ok());
    // SQLite would store a 2 in such a column without complaint, so the refusal has to come from a
    // constraint in the schema.
    EXPECT_THROW(
        db.exec(
            "INSERT INTO session_settings_table (session_id, automatic_download) VALUES ('s', 2)"),
        SQLite::Exception);
    EXPECT_THROW(
        db.exec(
            "INSERT INTO documents (id, type, crdt_state, created_hlc, updated_hlc, is_deleted) "
            "VALUES ('d', 'scene', '{}', 'h', 'h', 2)"),
        SQLite::Exception);
}

TEST_F(ZavroSchemaTest, AFileAtVersion35KeepsItsSchemaAndANewerOneIsRefusedAsItIs)
{
    for (const int stored : {35, 36}) {
        SCOPED_TRACE(stored);
        auto db = open(stored == 35 ? "at35.sqlite" : "at36.sqlite");
        // The file claims its version but holds just a marker table. That makes any table the
        // migration might add visible in the dump, even at version 35, where the number alone
        // decides that there is nothing to do.
        db.exec("CREATE TABLE marker (x TEXT); PRAGMA user_version = " + std::to_string(stored));
        const auto migrated = migrateZavroSchema(db);
        EXPECT_EQ(masterDump(db), "table|marker|marker|CREATE TABLE marker (x TEXT)\n");
        if (stored == 35) {
            ASSERT_TRUE(migrated.ok());
            EXPECT_EQ(userVersion(db), 35);
            // Even a file that needs no step gets its foreign keys switched on.
            EXPECT_EQ(db.execAndGet("PRAGMA foreign_keys").getInt(), 1);
            continue;
        }
        // A newer program's file: this one cannot know what its rows mean, so it leaves it be.
        ASSERT_FALSE(migrated.ok());
        const auto *details = migrated.failure().detailsAs<DatabaseUnavailableDetails>();
        // Stops the test here when the failure carries other details; the next line would
        // dereference null.
        ASSERT_NE(details, nullptr);
        EXPECT_EQ(details->reason, DatabaseUnavailableReason::NewerVersion);
        EXPECT_EQ(userVersion(db), 36);
    }
}

TEST_F(ZavroSchemaTest, EveryOlderVersionUpgradesToTheVersion35Schema)
{
    // Built once and reused, as it does not depend on the starting version.
    const auto target = upgradedTarget();
    for (const int version : fixtureVersions) {
        SCOPED_TRACE(version);
        auto db = openFixture(version);
        ASSERT_EQ(userVersion(db), version);
        const auto migrated = migrateZavroSchema(db);
        ASSERT_TRUE(migrated.ok()) << migrated.failure().toString();
        // Comparing the text with "" makes a failed check print the names of the tables and
        // indexes that differ.
        EXPECT_EQ(schemaDifference(normalisedSchema(db), target), "");
        EXPECT_EQ(userVersion(db), 35);
        EXPECT_EQ(db.execAndGet("PRAGMA foreign_keys").getInt(), 1);
    }
}

TEST_F(ZavroSchemaTest, AnUpgradeThatFailsAtItsLastStepCompletesWhenStartedAgain)
{
    const auto target = upgradedTarget();
    for (const int version : fixtureVersions) {
        SCOPED_TRACE(version);
        {
            auto db = openFixture(version);
            // Steps do not run in the order of their numbers: step 35 comes early and 34 is the
            // last, except from version 34, where 35 is the only step. The order test below lists
            // the sequences.
            const int lastStep = version == 34 ? 35 : 34;
            SchemaMigrationOptions failing;
            // The hook is called before a step with that step's number, and a failure from it
            // stops the upgrade there.
            failing.beforeUpgradeStep = [&](int bound) -> Result<void> {
                if (bound == lastStep)
                    return Failure::unknown("injected");
                return {};
            };
            const auto first = migrateZavroSchema(db, failing);
            ASSERT_FALSE(first.ok());
            EXPECT_EQ(first.failure().message(), std::optional<std::string>{"injected"});
            // The version is still the old one although earlier steps have changed the file. The
            // next run therefore starts from the first step again, and each step must cope with
            // finding its own work done.
            EXPECT_EQ(userVersion(db), version);

            // Every step before the failure runs a second time over its own results.
            const auto again = migrateZavroSchema(db);
            ASSERT_TRUE(again.ok()) << again.failure().toString();
            EXPECT_EQ(schemaDifference(normalisedSchema(db), target), "");
            EXPECT_EQ(userVersion(db), 35);
        }
    }
}

TEST_F(ZavroSchemaTest, AConflictingObjectFailsTheUpgradeAndARerunCompletesOnceItIsGone)
{
    auto db = openFixture(28);
    // Tables and indexes share one name space, so this blocks the creation of hlc_state (step 32).
    db.exec("CREATE INDEX hlc_state ON user_settings (value)");
    const auto first = migrateZavroSchema(db);
    ASSERT_FALSE(first.ok());
    // The message names the step, so a failed upgrade can be traced to the object that blocked it.
    EXPECT_NE(first.failure().message()->find("Upgrade step 32 failed"), std::string::npos);
    EXPECT_EQ(userVersion(db), 28);
    // The steps before it stayed applied.
    EXPECT_EQ(
        rows(db,
             "SELECT name FROM sqlite_master WHERE name IN ('tactics_board_drafts_v1', "
             "'crdt_snapshot_generations', 'guest_live_refs_v1', 'tagging_focus_v1') ORDER BY name")
            .size(),
        4u);

    // Clears the conflict without touching what the earlier steps created.
    db.exec("DROP INDEX hlc_state");
    const auto again = migrateZavroSchema(db);
    ASSERT_TRUE(again.ok()) << again.failure().toString();
    EXPECT_EQ(schemaDifference(normalisedSchema(db), upgradedTarget()), "");
    // The row must come through the repeated steps once, with its cursor intact.
    EXPECT_EQ(rows(db, "SELECT peer_id, org_id, scan_cursor FROM sync_peers"),
              (Rows{{"cloud", "org-1", "{\"n1\":\"h1\"}"}}));
}

TEST_F(ZavroSchemaTest, StepsRunInTheirOrderAndOnlyAboveTheStoredVersion)
{
    struct Case
    {
        int version;
        std::vector<int> steps;
    };
    // From 28, step 35 runs second, before 30 to 34; from 33 it runs before 34. A step that relies
    // on another one's result must follow this order, not the numbers.
    const Case cases[] = {
        {28, {29, 35, 30, 31, 32, 33, 34}},
        {33, {35, 34}},
        {34, {35}},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        {
            auto db = openFixture(c.version);
            std::vector<int> ran;
            SchemaMigrationOptions recording;
            recording.beforeUpgradeStep = [&](int bound) -> Result<void> {
                // Recording and returning success lets the upgrade go on to its end.
                ran.push_back(bound);
                return {};
            };
            ASSERT_TRUE(migrateZavroSchema(db, recording).ok());
            EXPECT_EQ(ran, c.steps);
        }
    }
}

TEST_F(ZavroSchemaTest, TheDocumentRebuildRunsFrom33OnlyWithAllFourDocumentTables)
{
    struct Case
    {
        int version;
        const char *dropTable;
        int rebuilds;
    };
    // The rebuild runs once from 33. With document_players dropped first it is skipped, yet the
    // upgrade still succeeds, and from 34 it is no longer due.
    const Case cases[] = {
        {33, nullptr, 1},
        {33, "document_players", 0},
        {34, nullptr, 0},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.version);
        {
            auto db = openFixture(c.version);
            if (c.dropTable != nullptr)
                db.exec(std::string{"DROP TABLE "} + c.dropTable);
            int rebuilds = 0;
            SchemaMigrationOptions options;
            options.rebuildDocumentsFromChangeLog = [&](SQLite::Database &) -> Result<void> {
                ++rebuilds;
                return {};
            };
            ASSERT_TRUE(migrateZavroSchema(db, options).ok());
            EXPECT_EQ(rebuilds, c.rebuilds);
        }
    }
}

TEST_F(ZavroSchemaTest, AFailedDocumentRebuildFailsTheUpgrade)
{
    auto db = openFixture(33);
    SchemaMigrationOptions options;
    options.rebuildDocumentsFromChangeLog = [](SQLite::Database &) -> Result<void> {
        return Failure::decoding("bad state");
    };
    const auto migrated = migrateZavroSchema(db, options);
    ASSERT_FALSE(migrated.ok());
    // The failure of the callback keeps its kind on the way out, so a caller can still tell bad
    // data from other causes.
    EXPECT_EQ(migrated.failure().kind(), FailureKind::Decoding);
    // The version does not move, so the next start tries the rebuild again.
    EXPECT_EQ(userVersion(db), 33);
}

TEST_F(ZavroSchemaTest, From4TheOldSignInAndSettingsAreDiscarded)
{
    auto db = openFixture(4);
    ASSERT_TRUE(migrateZavroSchema(db).ok());
    // The tables must exist and be empty; a dropped table would make the query throw.
    EXPECT_EQ(rows(db, "SELECT * FROM server_auth_session_table").size(), 0u);
    EXPECT_EQ(rows(db, "SELECT * FROM session_settings_table").size(), 0u);
    EXPECT_EQ(rows(db, "SELECT * FROM download_origin_v1").size(), 0u);
}

TEST_F(ZavroSchemaTest, From11ClockEventsAreRemovedFromTheOldDocumentTables)
{
    auto db = openFixture(11);
    ASSERT_TRUE(migrateZavroSchema(db).ok());
    // The old tables themselves stay in the file, and the scene shows that the removal is limited
    // to the clock events.
    EXPECT_EQ(rows(db, "SELECT id FROM document_table"), (Rows{{"scene-1"}}));
    EXPECT_EQ(rows(db, "SELECT document_id FROM change_log_table"), (Rows{{"scene-1"}}));
    // Dropped and created again at its full width; the old row is gone.
    EXPECT_EQ(rows(db, "SELECT * FROM imported_sessions_v1").size(), 0u);
}

TEST_F(ZavroSchemaTest, From13EveryEntityThatIsNotDeletedIsSeededVisible)
{
    auto db = openFixture(13);
    // Set back by a second, so a small difference in rounding between the two clock readings
    // cannot fail the lower bound below.
    const auto before = QDateTime::currentDateTimeUtc().addSecs(-1);
    ASSERT_TRUE(migrateZavroSchema(db).ok());
    // The comparison of the two times comes out as "1" when they are equal. The raw time is
    // selected last so that the checks can cut it off, as it differs from run to run.
    const auto seeded =
        rows(db, "SELECT entity_id, status, display_name_cache, first_seen_via_recorder_id, "
                 "first_seen_at = decided_at, first_seen_at FROM entity_visibility_v1 "
                 "ORDER BY entity_id");
    ASSERT_EQ(seeded.size(), 2u);
    EXPECT_EQ(std::vector(seeded[0].begin(), seeded[0].end() - 1),
              (std::vector<std::string>{"team-a", "visible", "Team A", "NULL", "1"}));
    // A missing title is stored as empty text, not as null.
    EXPECT_EQ(std::vector(seeded[1].begin(), seeded[1].end() - 1),
              (std::vector<std::string>{"team-untitled", "visible", "", "NULL", "1"}));
    const auto seenAt =
        QDateTime::fromString(QString::fromStdString(seeded[0][5]), Qt::ISODateWithMs);
    // The Z marks the time as UTC, without which the comparison with `before` would depend on the
    // local zone.
    EXPECT_TRUE(seeded[0][5].ends_with("Z"));
    EXPECT_GE(seenAt, before);
    // Step 16 then discards every shared document and its bookkeeping.
    for (const char *table : {"documents", "change_log", "sync_peers"})
        EXPECT_EQ(rows(db, std::string{"SELECT * FROM "} + table).size(), 0u) << table;
    EXPECT_EQ(rows(db, "SELECT name FROM sqlite_master WHERE name = 'pending_changes'").size(), 0u);
}

TEST_F(ZavroSchemaTest, From16MarkedSessionsBecomeManualDownloads)
{
    auto db = openFixture(16);
    using namespace std::chrono;
    // Taken on both sides of the migration, the two readings enclose the time it stamps, so the
    // check needs no tolerance.
    const auto before = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    ASSERT_TRUE(migrateZavroSchema(db).ok());
    const auto after = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
    const auto origins =
        rows(db, "SELECT session_id, origin, evicted_at, marked_at FROM download_origin_v1");
    ASSERT_EQ(origins.size(), 1u);
    EXPECT_EQ(std::vector(origins[0].begin(), origins[0].end() - 1),
              (std::vector<std::string>{"s-marked", "manual", "NULL"}));
    // The mark is kept as epoch milliseconds; stoll throws if the column came out as NULL.
    const auto markedAt = std::stoll(origins[0][3]);
    EXPECT_GE(markedAt, before);
    EXPECT_LE(markedAt, after);
}

TEST_F(ZavroSchemaTest, From16DocumentsChangesAndTheCloudPeerTakeTheSignInOrganisation)
{
    struct Case
    {
        const char *signInOrg; // null: the sign-in has no organisation; "none": nobody is signed in
        std::string documentOrg;
        std::string cloudPeerOrg;
    };
    // Without an organisation the documents and changes get NULL, while the cloud peer gets empty
    // text. Being signed out and being signed in without an organisation must lead to the same
    // result.
    const Case cases[] = {
        {"org-1", "org-1", "org-1"},
        {nullptr, "NULL", ""},
        {"none", "NULL", ""},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.signInOrg ? c.signInOrg : "null");
        {
            auto db = openFixture(16);
            // Has to happen before the migration, which takes the organisation from this table as
            // it finds it.
            if (c.signInOrg == nullptr)
                db.exec("UPDATE server_auth_session_table SET org_id = NULL");
            else if (std::string{c.signInOrg} == "none")
                db.exec("DELETE FROM server_auth_session_table");
            ASSERT_TRUE(migrateZavroSchema(db).ok());
            // DISTINCT gives a single row only if all rows agree, nulls counting as one value, so
            // one left behind would show up as a second row.
            EXPECT_EQ(rows(db, "SELECT DISTINCT org_id FROM documents"), (Rows{{c.documentOrg}}));
            EXPECT_EQ(rows(db, "SELECT DISTINCT org_id FROM change_log"), (Rows{{c.documentOrg}}));
            // The box peer keeps an empty organisation in all three cases; the sign-in affects the
            // cloud peer alone. Vector and sync time must survive the move.
            EXPECT_EQ(rows(db,
                           "SELECT peer_id, org_id, version_vector, last_sync_at, peer_type FROM "
                           "sync_peers "
                           "ORDER BY peer_id"),
                      (Rows{{"box-7", "", "{}", "NULL", "box"},
                            {"cloud", c.cloudPeerOrg, "{\"n1\":\"h1\"}", "2024-03-01T10:00:00.000Z",
                             "dizuvorare"}}));
            // No helper table of the rebuild may stay behind.
            EXPECT_EQ(
                rows(db, "SELECT name FROM sqlite_master WHERE name = 'sync_peers_v18'").size(),
                0u);
        }
    }
}

TEST_F(ZavroSchemaTest, From24TypesAreRenamedAndDuplicateChangesRemoved)
{
    auto db = openFixture(24);
    ASSERT_TRUE(migrateZavroSchema(db).ok());
    EXPECT_EQ(
        rows(db, "SELECT id, type FROM documents ORDER BY id"),
        (Rows{{"cat-1", "tag_category"}, {"def-1", "scene_tag_definition"}, {"scene-1", "scene"}}));
    // Of the rows sharing hlc and document only the one with the smallest id stays.
    EXPECT_EQ(rows(db, "SELECT id, document_type, operation FROM change_log ORDER BY id"),
              (Rows{{"1", "tag_category", "{}"},
                    {"2", "scene_tag_definition", "{}"},
                    {"5", "scene_tag_definition", "{}"}}));
    // With the duplicates gone, hlc and document together must be unique, so a second change h1
    // for cat-1 is refused.
    EXPECT_THROW(
        db.exec("INSERT INTO change_log (hlc, node_id, document_id, document_type, operation) "
                "VALUES ('h1', 'n1', 'cat-1', 'tag_category', '{}')"),
        SQLite::Exception);
    // Columns that the upgrade adds start as NULL, except the generation, which starts at 0.
    EXPECT_EQ(rows(db, "SELECT org_id, scan_cursor, applied_version_vector, snapshot_generation, "
                       "hole_cursor_hlc "
                       "FROM sync_peers"),
              (Rows{{"org-1", "NULL", "NULL", "0", "NULL"}}));
}

// SQLite keeps the text of a CREATE TABLE without "IF NOT EXISTS" and without the closing
// semicolon, so the test evens out both before it compares the definitions. The table is picked
// from the registry by position 22, which has to follow if tables are inserted before it.
TEST_F(ZavroSchemaTest, From24ImportedSessionsAreRebuiltWithTheirRowsKept)
{
    auto db = openFixture(24);
    ASSERT_TRUE(migrateZavroSchema(db).ok());
    EXPECT_EQ(
        rows(db,
             "SELECT session_id, code, source_creator, session_name, sport, videos_json, "
             "share_token, "
             "events_json, share_status, last_revision, terminal_reason FROM imported_sessions_v1"),
        (Rows{{"sess-9", "code-9", "Coach", "Cup final", "handball", "[{\"id\":\"v1\"}]", "NULL",
               "[]", "active", "NULL", "NULL"}}));
    // The rebuilt table carries the current definition, column order included.
    EXPECT_EQ(rows(db, "SELECT sql FROM sqlite_master WHERE name = 'imported_sessions_v1'")[0][0] +
                  ";",
              createTableSql(*allTables()[22])
                  .replace(0, std::string{"CREATE TABLE IF NOT EXISTS"}.size(), "CREATE TABLE"));
    // The engine state of the same session has to survive as well, still at state version 3.
    EXPECT_EQ(rows(db,
                   "SELECT session_id, engine_state_version, parties_json, sport_mode_spec_json, "
                   "ui_manifest_json FROM sport_session_engine_state_v1"),
              (Rows{{"sess-9", "3", "[]", "NULL", "NULL"}}));
}
