/*
 * Upgrades a database file by walking a fixed list of steps and running those whose bound lies
 * above the file's version. The steps share one context holding the connection and the options.
 * Most run inside a savepoint that is rolled back when they throw; two handle their own
 * transactions. The loop turns an exception into a failed result and stops, leaving finished steps
 * in place. Tables are created from their current definitions, so an early step may already make a
 * column that a later one is there to add; steps that add columns therefore look first.
 */
#include "data/services/zavro_db/schema/schema_upgrade.h"

#include "core/log/zavro_logger.h"
#include "data/services/zavro_db/db_connection.h"
#include "data/services/zavro_db/schema/zavro_schema.h"
#include "data/services/zavro_db/tables/account_tables.h"
#include "data/services/zavro_db/tables/document_tables.h"
#include "data/services/zavro_db/tables/download_tables.h"
#include "data/services/zavro_db/tables/sharing_tables.h"
#include "data/services/zavro_db/tables/snapshot_tables.h"
#include "data/services/zavro_db/tables/sport_tables.h"
#include "data/services/zavro_db/tables/sync_tables.h"
#include "data/services/zavro_db/tables/tagging_tables.h"
#include "data/services/zavro_db/tables/visibility_tables.h"

#include <SQLiteCpp/Database.h>
#include <SQLiteCpp/Exception.h>
#include <SQLiteCpp/Statement.h>
#include <sqlite3.h>

#include <QDateTime>

#include <chrono>
#include <set>
#include <string>
#include <vector>

namespace zavro {

namespace {

const ZavroLogger &schemaUpgradeLogger()
{
    static const ZavroLogger instance{"ZavroDb"};
    return instance;
}

/// A step's own failure that is not an SQLite exception (the document rebuild's result).
struct StepFailure : std::runtime_error
{
    // The base class is initialised before the member, so toString() still reads the failure
    // before the move takes its contents.
    explicit StepFailure(Failure stepFailure)
        : std::runtime_error(stepFailure.toString()), failure(std::move(stepFailure))
    {}
    // upgradeZavroSchema returns this as it is, so the kind of failure survives the throw.
    Failure failure;
};

// Both members are references, so a context is valid only during the upgradeZavroSchema call that
// builds it.
struct StepContext
{
    SQLite::Database &db;
    const SchemaMigrationOptions &options;
};

bool indexExists(SQLite::Database &db, const char *name)
{
    SQLite::Statement query(db, "SELECT name FROM sqlite_master WHERE type='index' AND name=?");
    query.bind(1, name);
    return query.executeStep();
}

// The table name is bound, not spliced: the table-valued form of the pragma takes it as an
// argument.
std::set<std::string> columnsOf(SQLite::Database &db, const char *table)
{
    SQLite::Statement query(db, "SELECT name FROM pragma_table_info(?)");
    query.bind(1, table);
    std::set<std::string> names;
    while (query.executeStep())
        names.insert(query.getColumn(0).getString());
    return names;
}

void createTable(SQLite::Database &db, const TableDefinition &table)
{
    db.exec(createTableSql(table));
}

void createIndexIfMissing(SQLite::Database &db, const IndexDefinition &index)
{
    if (!indexExists(db, index.name))
        db.exec(index.sql);
}

// `present` is the caller's earlier result of columnsOf and is not updated here. One set can serve
// several different columns, but adding the same column twice needs a fresh one.
void addColumnIfMissing(SQLite::Database &db, const TableDefinition &table, const char *column,
                        const std::set<std::string> &present)
{
    if (present.contains(column))
        return;
    const auto *definition = findColumn(table, column);
    // Reached only when the file lacks the column. A name that the definition lacks too is a
    // mistake in the calling step, and the exception ends the upgrade as a failed result.
    if (definition == nullptr)
        throw std::logic_error(std::string{"no column "} + column + " in " + table.name);
    db.exec(addColumnSql(table, *definition));
}

// Only the constant names below reach this; they are spliced because ALTER TABLE takes no
// parameter.
void addOrgIdIfMissing(SQLite::Database &db, const char *table)
{
    if (columnsOf(db, table).contains("org_id"))
        return;
    db.exec(std::string{"ALTER TABLE "} + table + " ADD COLUMN org_id TEXT");
}

// The current time as ISO text with milliseconds and the UTC mark, such as
// 2024-03-05T09:07:01.250Z. Columns that take integer milliseconds use nowMillis instead.
std::string utcNowText()
{
    return QDateTime::currentDateTimeUtc().toString(Qt::ISODateWithMs).toStdString();
}

std::int64_t nowMillis()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

/// Brings a table to its current definition and keeps its rows: copy into a new table, drop the
/// old one, rename, and create its indexes, triggers and views again. The copy is one transaction;
/// foreign keys are off around it (SQLite ignores that pragma inside a transaction).
void rebuildTable(SQLite::Database &db, const TableDefinition &table)
{
    // With foreign keys on, DROP TABLE first deletes the table's rows, which can cascade into
    // tables that refer to it or be refused because of them. The setting is read beforehand so
    // that both ways out restore it, and a connection that had it off keeps it off.
    const bool foreignKeys = db.execAndGet("PRAGMA foreign_keys").getInt() != 0;
    if (foreignKeys)
        db.exec("PRAGMA foreign_keys = OFF;");
    const std::string copyName = std::string{"tmp_for_copy_"} + table.name;
    try {
        db.exec("SAVEPOINT zavro_schema_rebuild");
        try {
            std::vector<std::string> dependents;
            // This has to be read before the drop, which removes the table's indexes and triggers
            // along with their SQL. Indexes that SQLite makes for UNIQUE or PRIMARY KEY have no
            // SQL text; CREATE TABLE makes those again by itself.
            SQLite::Statement query(db,
                                    "SELECT sql FROM sqlite_master WHERE tbl_name = ? AND type IN "
                                    "('index', 'trigger', 'view') AND sql IS NOT NULL");
            query.bind(1, table.name);
            while (query.executeStep())
                dependents.push_back(query.getColumn(0).getString());

            std::string columnList;
            // Naming the columns on both sides makes the copy independent of their order in the
            // old table. Each column of the definition must already exist there, so a caller adds
            // missing ones first; an old column outside the definition is not carried over.
            for (const auto &column : table.columns) {
                if (!columnList.empty())
                    columnList += ", ";
                columnList += std::string{"\""} + column.name + "\"";
            }
            // A copy table left behind under this name would make the CREATE fail.
            db.exec("DROP TABLE IF EXISTS \"" + copyName + "\"");
            db.exec(createTableSql(table, copyName));
            db.exec("INSERT INTO \"" + copyName + "\" (" + columnList + ") SELECT " + columnList +
                    " FROM \"" + table.name + "\"");
            // The old table has to go before the rename, since the copy takes over its name. The
            // saved index and trigger SQL refers to that name, so it can run only after the
            // rename.
            db.exec(std::string{"DROP TABLE \""} + table.name + "\"");
            db.exec("ALTER TABLE \"" + copyName + "\" RENAME TO \"" + table.name + "\"");
            for (const auto &sql : dependents)
                db.exec(sql);
        } catch (...) {
            db.exec("ROLLBACK TO zavro_schema_rebuild");
            db.exec("RELEASE zavro_schema_rebuild");
            throw;
        }
        db.exec("RELEASE zavro_schema_rebuild");
    } catch (...) {
        if (foreignKeys)
            db.exec("PRAGMA foreign_keys = ON;");
        throw;
    }
    if (foreignKeys)
        db.exec("PRAGMA foreign_keys = ON;");
}

void step4(StepContext &c)
{
    c.db.exec("DROP TABLE IF EXISTS server_env_data_table");
    c.db.exec("DROP TABLE IF EXISTS transaction_table");
}

void step5(StepContext &c)
{
    for (const auto *table :
         {&documentTable, &documentTagTable, &documentPlayerTable, &changeLogTable, &syncPeerTable})
        createTable(c.db, *table);
    // This table is written out here because it exists only between versions: a file coming from
    // version 4 gets it now, has it emptied in step 16, gains org_id in step 19 and loses the
    // table in step 21.
    c.db.exec(
        "CREATE TABLE IF NOT EXISTS pending_changes (id INTEGER NOT NULL PRIMARY KEY "
        "AUTOINCREMENT, hlc TEXT NOT NULL, document_id TEXT NOT NULL, document_type TEXT NOT "
        "NULL, operation TEXT NOT NULL, synced_to TEXT NOT NULL DEFAULT '{}', created_at INTEGER "
        "NOT NULL DEFAULT "
        "(strftime('%s','now')))");
    for (const auto *table : {&sceneTagDefinitionTable, &downloadStateTable, &userSettingTable})
        createTable(c.db, *table);
}

void step6(StepContext &c)
{
    createTable(c.db, periodTemplateTable);
}

// A stored sign-in of that age is discarded.
void step7(StepContext &c)
{
    c.db.exec("DROP TABLE IF EXISTS server_auth_session_table");
    createTable(c.db, serverAuthSessionTable);
}

void step8(StepContext &c)
{
    c.db.exec("DROP TABLE IF EXISTS session_settings_table");
    createTable(c.db, sessionSettingsTable);
}

// Dropping both tables gives them their current columns at the price of their rows.
void step9(StepContext &c)
{
    c.db.exec("DROP TABLE IF EXISTS entity_table");
    c.db.exec("DROP TABLE IF EXISTS recording_table");
    createTable(c.db, entityTable);
    createTable(c.db, recordingTable);
}

void step10(StepContext &c)
{
    createTable(c.db, pendingShortLinkTable);
}

void step11(StepContext &c)
{
    createTable(c.db, savedSharedSceneTable);
    createTable(c.db, importedSessionTable);
    createTable(c.db, virtualEntityTable);
}

// For a file below version 11 this replaces the table step 11 has just made; for one at version 11
// it discards the imported sessions stored so far.
void step12(StepContext &c)
{
    c.db.exec("DROP TABLE IF EXISTS imported_sessions_v1");
    createTable(c.db, importedSessionTable);
}

// The old document tables exist only in files written from version 5 on; a file below that has
// nothing to clean here and must still open.
void step13(StepContext &c)
{
    if (hasTable(c.db, "document_table"))
        c.db.exec("DELETE FROM document_table WHERE type = 'clock_event'");
    if (hasTable(c.db, "change_log_table"))
        c.db.exec("DELETE FROM change_log_table WHERE document_type = 'clock_event'");
}

void step14(StepContext &c)
{
    createTable(c.db, entityVisibilityTable);
    createTable(c.db, knownRecordersTable);
    // Marks each entity document that is not deleted as visible. This must come before step 16,
    // which empties documents: the visibility rows outlast the documents they came from. An entity
    // already listed keeps its row, and a NULL title is stored as an empty name.
    SQLite::Statement seed(
        c.db, "INSERT OR IGNORE INTO entity_visibility_v1 (entity_id, status, first_seen_at, "
              "decided_at,  first_seen_via_recorder_id, display_name_cache) SELECT id, "
              "'visible', ?, ?, NULL, COALESCE(title, '') FROM documents WHERE type = "
              "'entity' AND is_deleted = 0");
    // Read once, so that first_seen_at and decided_at of the seeded rows are equal.
    const auto now = utcNowText();
    seed.bind(1, now);
    seed.bind(2, now);
    seed.exec();
}

void step15(StepContext &c)
{
    c.db.exec("DROP TABLE IF EXISTS known_recorders_v1");
    createTable(c.db, knownRecordersTable);
}

// All shared documents and their sync bookkeeping of that age are discarded. pending_changes may
// already be gone when an earlier start got past the step that drops it.
void step16(StepContext &c)
{
    for (const char *table : {"document_tags", "document_players", "documents", "change_log",
                              "sync_peers", "pending_changes"}) {
        if (hasTable(c.db, table))
            c.db.exec(std::string{"DELETE FROM "} + table);
    }
}

void step17(StepContext &c)
{
    createTable(c.db, downloadOriginTable);
    c.db.exec(idxDownloadOriginEvict.sql);
    // Sessions with automatic download switched on become origins marked 'manual' and not evicted;
    // a session that already has an origin keeps it. A file from below version 8 brings nothing
    // over, because step 8 has just recreated the settings table empty.
    SQLite::Statement copy(
        c.db, "INSERT OR IGNORE INTO download_origin_v1 (session_id, origin, marked_at, "
              "evicted_at) SELECT session_id, 'manual', ?, NULL FROM "
              "session_settings_table WHERE automatic_download = 1");
    copy.bind(1, static_cast<std::int64_t>(nowMillis()));
    copy.exec();
}

void step18(StepContext &c)
{
    createTable(c.db, sportSessionEngineStateTable);
}

// Gives existing documents and changes the organisation of the stored sign-in and moves sync_peers
// to its per-organisation key. Runs in one savepoint; when an older start left sync_peers_v18
// behind, the copy from it is finished instead of failing on the rename.
void step19(StepContext &c)
{
    auto &db = c.db;
    addOrgIdIfMissing(db, "documents");
    addOrgIdIfMissing(db, "change_log");
    // Looked up once for both uses below. The table can be missing when step 21 has already run on
    // this file.
    const bool pendingChanges = hasTable(db, "pending_changes");
    if (pendingChanges)
        addOrgIdIfMissing(db, "pending_changes");
    // Only rows without an organisation are filled in, so a value set earlier stays. Without a
    // stored sign-in the subquery gives NULL and the rows remain as they were.
    db.exec("UPDATE documents SET org_id = (SELECT org_id FROM server_auth_session_table LIMIT 1) "
            "WHERE "
            "org_id IS NULL");
    db.exec("UPDATE change_log SET org_id = (SELECT org_id FROM server_auth_session_table LIMIT 1) "
            "WHERE "
            "org_id IS NULL");
    if (pendingChanges)
        db.exec("UPDATE pending_changes SET org_id = (SELECT org_id FROM server_auth_session_table "
                "LIMIT 1) WHERE org_id IS NULL");

    // A leftover sync_peers_v18 means the rename has already happened, so the work resumes at the
    // copy. Otherwise the org_id column tells whether the move is done: a file coming from version
    // 4 got sync_peers with that column in step 5 and leaves here.
    if (!hasTable(db, "sync_peers_v18")) {
        if (columnsOf(db, "sync_peers").contains("org_id"))
            return; // already keyed by organisation
        db.exec("ALTER TABLE sync_peers RENAME TO sync_peers_v18");
    }
    createTable(db, syncPeerTable);
    // Peers of one type take the organisation of the stored sign-in, or '' when there is none; the
    // others get ''. Unlike documents, no peer is left with NULL here. OR IGNORE keeps a row that
    // is already in the new table under the same key.
    db.exec("INSERT OR IGNORE INTO sync_peers (peer_id, version_vector, last_sync_at, peer_type, "
            "org_id) SELECT peer_id, version_vector, last_sync_at, peer_type,   CASE WHEN "
            "peer_type = 'dizuvorare'     THEN COALESCE((SELECT org_id FROM "
            "server_auth_session_table LIMIT 1), '')     ELSE '' END FROM sync_peers_v18");
    db.exec("DROP TABLE sync_peers_v18");
}

// A file from below version 18 got this table from the current definition in step 18, so each
// column is checked by itself before it is added.
void step20(StepContext &c)
{
    const auto present = columnsOf(c.db, "sport_session_engine_state_v1");
    if (!present.contains("parties_json"))
        c.db.exec("ALTER TABLE sport_session_engine_state_v1 ADD COLUMN parties_json TEXT");
    if (!present.contains("sport_mode_spec_json"))
        c.db.exec("ALTER TABLE sport_session_engine_state_v1 ADD COLUMN sport_mode_spec_json TEXT");
    if (!present.contains("ui_manifest_json"))
        c.db.exec("ALTER TABLE sport_session_engine_state_v1 ADD COLUMN ui_manifest_json TEXT");
}

void step21(StepContext &c)
{
    c.db.exec("DROP TABLE IF EXISTS pending_changes");
}

// The column set is empty when the table is missing, and ALTER TABLE would then fail; the first
// test skips that case.
void step22(StepContext &c)
{
    const auto present = columnsOf(c.db, "change_log");
    if (!present.empty() && !present.contains("quarantined_at"))
        c.db.exec("ALTER TABLE change_log ADD COLUMN quarantined_at TEXT");
}

// CREATE INDEX fails on a missing table, so each table is checked before its indexes.
void step23(StepContext &c)
{
    if (!columnsOf(c.db, "change_log").empty())
        createIndexIfMissing(c.db, idxChangeLogNodeHlc);
    if (!columnsOf(c.db, "documents").empty()) {
        createIndexIfMissing(c.db, idxDocumentsTypeEntity);
        createIndexIfMissing(c.db, idxDocumentsParent);
    }
}

void step24(StepContext &c)
{
    createTable(c.db, sportModeSpecCacheTable);
}

// Both tables are changed in the same savepoint, so a document and its logged changes never end up
// under different type names.
void step25(StepContext &c)
{
    if (!columnsOf(c.db, "documents").empty()) {
        c.db.exec("UPDATE documents SET type = 'tag_category' WHERE type = 'tagCategory'");
        c.db.exec(
            "UPDATE documents SET type = 'scene_tag_definition' WHERE type = 'sceneTagDefinition'");
    }
    if (!columnsOf(c.db, "change_log").empty()) {
        c.db.exec("UPDATE change_log SET document_type = 'tag_category' WHERE document_type = "
                  "'tagCategory'");
        c.db.exec(
            "UPDATE change_log SET document_type = 'scene_tag_definition' WHERE document_type = "
            "'sceneTagDefinition'");
    }
}

void step26(StepContext &c)
{
    const auto present = columnsOf(c.db, "change_log");
    if (!present.empty())
        addColumnIfMissing(c.db, changeLogTable, "quarantine_reason", present);
}

// Runs without a step savepoint: the rebuild switches foreign keys off, which SQLite only honours
// outside a transaction. Its column additions are guarded and the rebuild is one transaction.
void step27(StepContext &c)
{
    if (hasTable(c.db, "imported_sessions_v1")) {
        // rebuildTable selects the columns of the current definition from the old table, so these
        // have to exist before it runs.
        for (const char *column : {"share_token", "events_json", "share_status", "last_revision",
                                   "last_success_at", "last_checked_at", "terminal_reason"})
            addColumnIfMissing(c.db, importedSessionTable, column,
                               columnsOf(c.db, "imported_sessions_v1"));
        rebuildTable(c.db, importedSessionTable);
    }
    createTable(c.db, pendingSessionShareTable);
}

void step28(StepContext &c)
{
    const auto peerColumns = columnsOf(c.db, "sync_peers");
    if (!peerColumns.empty())
        addColumnIfMissing(c.db, syncPeerTable, "scan_cursor", peerColumns);
    // The index check comes first because it makes the costly clean-up unnecessary: once the
    // unique index exists, no two rows can share a key. With rows 3, 7 and 9 on one hlc and
    // document_id, row 3 stays.
    const auto logColumns = columnsOf(c.db, "change_log");
    if (logColumns.contains("id") && logColumns.contains("document_id") &&
        !indexExists(c.db, uxChangeLogHlcDocument.name)) {
        // Of the rows that share a change key only the oldest stays, so the unique index can exist.
        c.db.exec(
            "DELETE FROM change_log WHERE id NOT IN (SELECT MIN(id) FROM change_log GROUP BY hlc, "
            "document_id)");
        // Creating the index fails while duplicates remain. Both statements lie in the step's
        // savepoint, so a failure here brings the deleted rows back.
        c.db.exec(uxChangeLogHlcDocument.sql);
    }
}

// An existing table is left alone together with its rows; steps 30 to 32 follow the same pattern.
void step29(StepContext &c)
{
    if (!hasTable(c.db, tacticsBoardDraftTable.name))
        createTable(c.db, tacticsBoardDraftTable);
}

// When step 5 or 19 has built sync_peers during the same upgrade, both columns are already there
// and only the snapshot tables are left to create.
void step35(StepContext &c)
{
    const auto peerColumns = columnsOf(c.db, "sync_peers");
    if (!peerColumns.empty()) {
        addColumnIfMissing(c.db, syncPeerTable, "applied_version_vector", peerColumns);
        addColumnIfMissing(c.db, syncPeerTable, "snapshot_generation", peerColumns);
    }
    for (const auto *table : {&crdtSnapshotFrontierTable, &crdtSnapshotGenerationTable,
                              &crdtSnapshotDocumentTable, &crdtConsolidatedChangeTable}) {
        if (!hasTable(c.db, table->name))
            createTable(c.db, *table);
    }
}

void step30(StepContext &c)
{
    if (!hasTable(c.db, guestLiveRefTable.name))
        createTable(c.db, guestLiveRefTable);
}

void step31(StepContext &c)
{
    if (!hasTable(c.db, taggingFocusTable.name))
        createTable(c.db, taggingFocusTable);
}

void step32(StepContext &c)
{
    if (!hasTable(c.db, hlcStateTable.name))
        createTable(c.db, hlcStateTable);
}

void step33(StepContext &c)
{
    if (!hasTable(c.db, syncHoleTable.name))
        createTable(c.db, syncHoleTable);
    const auto peerColumns = columnsOf(c.db, "sync_peers");
    if (!peerColumns.empty()) {
        addColumnIfMissing(c.db, syncPeerTable, "hole_cursor_hlc", peerColumns);
        addColumnIfMissing(c.db, syncPeerTable, "hole_cursor_document_id", peerColumns);
    }
}

// The rebuild runs in a transaction of its own, so this step has no savepoint around it.
void step34(StepContext &c)
{
    SQLite::Statement query(
        c.db, "SELECT name FROM sqlite_master WHERE type='table' AND name IN ('documents', "
              "'change_log', 'document_tags', 'document_players')");
    int found = 0;
    while (query.executeStep())
        ++found;
    // Table names are unique, so a count of four means that all four exist. With three or fewer
    // the step does nothing and still counts as done.
    if (found != 4)
        return;
    // The callback is optional. Without it the upgrade goes on and the step still counts as done.
    if (!c.options.rebuildDocumentsFromChangeLog) {
        schemaUpgradeLogger().warning(
            "Rebuilding documents from the change log is not available; documents keep their rows");
        return;
    }
    if (auto rebuilt = c.options.rebuildDocumentsFromChangeLog(c.db); !rebuilt)
        throw StepFailure(rebuilt.failure());
}

struct UpgradeStep
{
    // A file whose version is below this number needs the step; at or above it the step is
    // skipped.
    int bound;
    void (*run)(StepContext &);
    bool inSavepoint;
};

// The order of the bounds, except that 35 runs between 29 and 30: the snapshot columns of
// sync_peers come before the hole cursors, as in the table's declaration.
constexpr UpgradeStep upgradeSteps[] = {
    {4, step4, true},   {5, step5, true},   {6, step6, true},   {7, step7, true},
    {8, step8, true},   {9, step9, true},   {10, step10, true}, {11, step11, true},
    {12, step12, true}, {13, step13, true}, {14, step14, true}, {15, step15, true},
    {16, step16, true}, {17, step17, true}, {18, step18, true}, {19, step19, true},
    {20, step20, true}, {21, step21, true}, {22, step22, true}, {23, step23, true},
    {24, step24, true}, {25, step25, true}, {26, step26, true}, {27, step27, false},
    {28, step28, true}, {29, step29, true}, {35, step35, true}, {30, step30, true},
    {31, step31, true}, {32, step32, true}, {33, step33, true}, {34, step34, false},
};

// Runs one step so that it takes effect as a whole or not at all. A step without a savepoint has
// to see to that itself, and its exception passes straight through.
void runStep(SQLite::Database &db, const UpgradeStep &step, StepContext &context)
{
    if (!step.inSavepoint) {
        step.run(context);
        return;
    }
    db.exec("SAVEPOINT zavro_schema_step");
    try {
        step.run(context);
    } catch (...) {
        db.exec("ROLLBACK TO zavro_schema_step");
        db.exec("RELEASE zavro_schema_step");
        throw;
    }
    // Releasing the outermost savepoint commits. Step 27 depends on this, as it must start with no
    // transaction open. A step that returns early, as step 19 can, is released here too.
    db.exec("RELEASE zavro_schema_step");
}

} // namespace

// Turns an exception into a failure with a redacted message. A full disk gets its own kind so that
// callers can tell it from other errors; an exception that is not from SQLite gives a null pointer
// in the cast and ends up as unknown.
Failure schemaFailure(const std::exception &error, std::string_view context)
{
    const auto message = ZavroLogger::redact(std::string{context} + ": " + error.what());
    if (const auto *sqlite = dynamic_cast<const SQLite::Exception *>(&error);
        sqlite != nullptr && sqlite->getErrorCode() == SQLITE_FULL)
        return Failure::diskNearFull(message);
    return Failure::unknown(message);
}

// Success means that every due step ran. No version number is written here, and after a failure
// the steps already finished stay in the file, so a new attempt from the same version meets their
// results.
Result<void> upgradeZavroSchema(SQLite::Database &db, int fromVersion,
                                const SchemaMigrationOptions &options)
{
    schemaUpgradeLogger().info("Upgrading database from version " + std::to_string(fromVersion) +
                               " to version " + std::to_string(zavroSchemaVersion) + "...");
    StepContext context{db, options};
    for (const auto &step : upgradeSteps) {
        // Tested for each step rather than by a starting position, since the bounds are not in
        // ascending order. From version 33, for example, step 35 runs first, 30 to 33 are skipped
        // and 34 follows.
        if (fromVersion >= step.bound)
            continue;
        // Asked only for steps that are due, and before they touch the file. A refusal ends the
        // upgrade with the hook's own failure.
        if (options.beforeUpgradeStep) {
            if (auto allowed = options.beforeUpgradeStep(step.bound); !allowed)
                return allowed;
        }
        try {
            runStep(db, step, context);
        } catch (const StepFailure &e) {
            // This handler has to stand before the general one, which would also match StepFailure
            // and reduce it to an unknown failure.
            return e.failure;
        } catch (const std::exception &e) {
            return schemaFailure(e, "Upgrade step " + std::to_string(step.bound) + " failed");
        }
    }
    return {};
}

} // namespace zavro
