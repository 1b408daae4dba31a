/*
 * Opens a database file at the current schema, either by building it whole or by handing it to the
 * upgrade steps. Two registries of pointers, one for tables and one for indexes, decide what a new
 * file contains and in which order. allSchemaEntities joins them into the single list that
 * createFreshSchema executes. migrateZavroSchema ties the parts together: it reads the stored
 * version, picks refusal, creation, upgrade or nothing, then switches foreign keys on and writes
 * the version last. Exceptions from SQLite are caught within each stage and leave as a Failure.
 */
#include "data/services/zavro_db/schema/zavro_schema.h"

#include "data/services/zavro_db/schema/schema_upgrade.h"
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

#include <string>

namespace zavro {

constinit const IndexDefinition idxDocumentsTypeEntity{
    "idx_documents_type_entity", "documents",
    "CREATE INDEX idx_documents_type_entity ON documents (type, entity_id)"};
constinit const IndexDefinition idxDocumentsParent{
    "idx_documents_parent", "documents",
    "CREATE INDEX idx_documents_parent ON documents (parent_id)"};
// With node_id first, one search finds a node's changes already sorted by hlc, so a range such as
// "this node, after that hlc" needs no separate sort.
constinit const IndexDefinition idxChangeLogNodeHlc{
    "idx_change_log_node_hlc", "change_log",
    "CREATE INDEX idx_change_log_node_hlc ON change_log (node_id, hlc)"};
// Unique on the pair: one hlc may occur for several documents, but a second change with the same
// hlc and document_id is rejected by SQLite.
constinit const IndexDefinition uxChangeLogHlcDocument{
    "ux_change_log_hlc_document", "change_log",
    "CREATE UNIQUE INDEX ux_change_log_hlc_document ON change_log (hlc, document_id)"};
// SQLite considers this index only for queries whose WHERE clause implies evicted_at IS NULL; rows
// with evicted_at set are not in it.
constinit const IndexDefinition idxDownloadOriginEvict{
    "idx_download_origin_evict", "download_origin_v1",
    "CREATE INDEX IF NOT EXISTS idx_download_origin_evict ON download_origin_v1(origin, marked_at) "
    "WHERE evicted_at IS NULL"};

namespace {

// Holds addresses rather than copies. An address is a constant expression even though the tables
// are defined in other source files, so the array is complete before any dynamic initialisation
// runs.
constinit const TableDefinition *const tableRegistry[] = {
    &serverAuthSessionTable,
    &entityTable,
    &recordingTable,
    &sessionSettingsTable,
    &documentTable,
    &documentTagTable,
    &documentPlayerTable,
    &changeLogTable,
    &hlcStateTable,
    &syncPeerTable,
    &syncHoleTable,
    &crdtSnapshotFrontierTable,
    &crdtSnapshotGenerationTable,
    &crdtSnapshotDocumentTable,
    &crdtConsolidatedChangeTable,
    &sceneTagDefinitionTable,
    &downloadStateTable,
    &userSettingTable,
    &periodTemplateTable,
    &pendingShortLinkTable,
    &pendingSessionShareTable,
    &savedSharedSceneTable,
    &importedSessionTable,
    &virtualEntityTable,
    &entityVisibilityTable,
    &knownRecordersTable,
    &taggingFocusTable,
    &downloadOriginTable,
    &sportSessionEngineStateTable,
    &sportModeSpecCacheTable,
    &tacticsBoardDraftTable,
    &guestLiveRefTable,
};

// Kept apart from the tables because CREATE INDEX fails while its table is missing;
// allSchemaEntities puts this list after the tables.
constinit const IndexDefinition *const indexRegistry[] = {
    &idxDocumentsTypeEntity,
    &idxDocumentsParent,
    &idxChangeLogNodeHlc,
    &uxChangeLogHlcDocument,
};

// A new file is created in one transaction, so a failed create leaves no half-made schema behind.
Result<void> createFreshSchema(SQLite::Database &db)
{
    try {
        // Unlike BEGIN, a savepoint also works when the caller already has a transaction open;
        // without one it starts its own.
        db.exec("SAVEPOINT zavro_schema_create");
        try {
            for (const auto &entity : allSchemaEntities()) {
                if (const auto *table = std::get_if<const TableDefinition *>(&entity))
                    db.exec(createTableSql(**table));
                else
                    db.exec(std::get<const IndexDefinition *>(entity)->sql);
            }
        } catch (...) {
            // ROLLBACK TO undoes the statements but leaves the savepoint open. The RELEASE after
            // it closes it; otherwise the connection would stay inside a transaction.
            db.exec("ROLLBACK TO zavro_schema_create");
            db.exec("RELEASE zavro_schema_create");
            // Passes the exception on to the outer handler, which turns it into the returned
            // Failure.
            throw;
        }
        db.exec("RELEASE zavro_schema_create");
    } catch (const std::exception &e) {
        return schemaFailure(e, "Creating the database schema failed");
    }
    return {};
}

} // namespace

std::span<const TableDefinition *const> allTables()
{
    return tableRegistry;
}

std::vector<SchemaEntity> allSchemaEntities()
{
    std::vector<SchemaEntity> entities;
    entities.reserve(std::size(tableRegistry) + std::size(indexRegistry));
    for (const auto *table : tableRegistry)
        entities.emplace_back(table);
    for (const auto *index : indexRegistry)
        entities.emplace_back(index);
    return entities;
}

const char *schemaEntityName(const SchemaEntity &entity)
{
    // Both alternatives are pointers to types with a `name` member, so one generic lambda serves
    // either. The pointer must not be null.
    return std::visit([](const auto *definition) { return definition->name; }, entity);
}

Result<void> migrateZavroSchema(SQLite::Database &db, const SchemaMigrationOptions &options)
{
    int stored = 0;
    try {
        // SQLite reports 0 for a file whose user_version was never set, which is why 0 selects
        // creation below.
        stored = db.execAndGet("PRAGMA user_version").getInt();
    } catch (const std::exception &e) {
        return schemaFailure(e, "Reading the schema version failed");
    }
    // Tested before the first write. With version 35 known, 36 is refused, 33 goes to the upgrade,
    // and 35 skips both branches and only gets foreign keys switched on.
    if (stored > zavroSchemaVersion)
        return Failure::databaseUnavailable(
            DatabaseUnavailableReason::NewerVersion,
            "The database was written by a newer version of the program (schema " +
                std::to_string(stored) + ", this version knows " +
                std::to_string(zavroSchemaVersion) + ").");
    if (stored == 0) {
        if (auto created = createFreshSchema(db); !created)
            return created;
    } else if (stored != zavroSchemaVersion) {
        if (auto upgraded = upgradeZavroSchema(db, stored, options); !upgraded)
            return upgraded;
    }
    try {
        // Outside a transaction, or SQLite ignores it; every connection needs it for the cascade
        // from a snapshot generation to its documents.
        db.exec("PRAGMA foreign_keys = ON");
        if (stored != zavroSchemaVersion)
            db.exec("PRAGMA user_version = " + std::to_string(zavroSchemaVersion));
    } catch (const std::exception &e) {
        return schemaFailure(e, "Finishing the schema migration failed");
    }
    return {};
}

} // namespace zavro
