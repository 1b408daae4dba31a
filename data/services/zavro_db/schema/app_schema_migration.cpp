/*
 * Ties the schema migration to the document rebuild and hands both to the database as one
 * callable, so the database class needs no knowledge of either.
 */
#include "data/services/zavro_db/schema/app_schema_migration.h"

#include "data/services/zavro_db/dao/crdt_document_rebuild.h"

namespace zavro {

SchemaMigrationOptions appSchemaMigrationOptions()
{
    SchemaMigrationOptions options;
    options.rebuildDocumentsFromChangeLog = [](SQLite::Database &db) -> Result<void> {
        auto rebuilt = rematerializeCrdtDocumentsOnConnection(db);
        if (!rebuilt)
            return rebuilt.failure();
        return {};
    };
    return options;
}

SchemaMigration appSchemaMigration()
{
    // The lambda keeps its own copy of the options, because it runs after this function has
    // returned.
    return [options = appSchemaMigrationOptions()](SQLite::Database &db) {
        return migrateZavroSchema(db, options);
    };
}

std::shared_ptr<ZavroDb> openAppDatabase(const std::string &filePath)
{
    return std::make_shared<ZavroDb>(filePath, appSchemaMigration());
}

} // namespace zavro
