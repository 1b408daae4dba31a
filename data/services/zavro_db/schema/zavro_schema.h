#pragma once

#include "core/result/result.h"
#include "data/services/zavro_db/tables/table_definition.h"

#include <functional>
#include <span>
#include <variant>
#include <vector>

namespace SQLite {
class Database;
}

namespace zavro {

/// The schema version a file holds after it has been opened by this program.
constexpr int zavroSchemaVersion = 35;

/// One index of the schema: its name, the table it indexes and its statement, word for word.
struct IndexDefinition
{
    const char *name = nullptr;
    const char *table = nullptr;
    const char *sql = nullptr;
};

extern const IndexDefinition idxDocumentsTypeEntity;
extern const IndexDefinition idxDocumentsParent;
extern const IndexDefinition idxChangeLogNodeHlc;
extern const IndexDefinition uxChangeLogHlcDocument;

/// The partial index a file gets from the download-origin upgrade step; a new file has none.
extern const IndexDefinition idxDownloadOriginEvict;

using SchemaEntity = std::variant<const TableDefinition *, const IndexDefinition *>;

/// The 32 tables in creation order (the order of a new file's schema).
std::span<const TableDefinition *const> allTables();

/// The 32 tables and then the 4 indexes, in creation order.
std::vector<SchemaEntity> allSchemaEntities();

/// The SQL name of a table or index.
const char *schemaEntityName(const SchemaEntity &entity);

/// Seams of the migration for the parts that live elsewhere and for tests.
struct SchemaMigrationOptions
{
    /// Rebuilds every document from the change log in a transaction of its own (the document
    /// store's work, handed in by whoever builds the database: `appSchemaMigration()`). Without it
    /// the rebuild step of version 34 is skipped with a warning.
    std::function<Result<void>(SQLite::Database &)> rebuildDocumentsFromChangeLog;
    /// Called before each upgrade step with its bound; a failure ends the upgrade there.
    std::function<Result<void>(int bound)> beforeUpgradeStep;
};

/// Brings the open file to version 35 and switches foreign keys on. Reads PRAGMA user_version:
/// 0 creates every table and index; a version below 35 runs each upgrade step whose bound is above
/// it, in the steps' order. Foreign keys are switched on afterwards, at every call, and
/// user_version is set to 35 only when all of that succeeded. A failure leaves user_version as it
/// was; each step is written so that running it again after a failure changes nothing.
/// A version above 35 was written by a newer program: the file is refused untouched, with a
/// `DatabaseUnavailable` failure of reason `NewerVersion`, since this program cannot know what
/// the newer one's rows mean.
Result<void> migrateZavroSchema(SQLite::Database &db, const SchemaMigrationOptions &options = {});

} // namespace zavro
