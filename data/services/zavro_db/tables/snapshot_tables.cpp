/*
 * Declares, as constant data, the tables for snapshot generations, the documents inside them, the
 * frontier per scope and node, and the changes a generation has consolidated. Each exported
 * definition holds spans over the column and key arrays above it, so those arrays must keep static
 * storage. Nothing runs here: the SQL comes from passing a definition to `createTableSql`.
 */
#include "data/services/zavro_db/tables/snapshot_tables.h"

namespace zavro {

namespace {

// `org_scope` is NOT NULL because SQLite treats NULLs in a key as distinct, which would allow
// several rows for one node.
constexpr ColumnDefinition frontierColumns[] = {
    textColumn("org_scope").withDefault("''"),
    textColumn("node_id"),
    textColumn("hlc"),
    integerColumn("snapshot_generation").withDefault("0"),
};
constexpr const char *frontierKey[] = {"org_scope", "node_id"};

// An insert has to give `source_generation`, `frontier` and `sha256`. A row that sets nothing else
// starts as 'writing' with a NULL `ready_at`.
constexpr ColumnDefinition generationColumns[] = {
    integerColumn("id").withConstraint(autoincrementKey),
    textColumn("org_scope").withDefault("''"),
    integerColumn("source_generation"),
    textColumn("frontier"),
    textColumn("sha256"),
    integerColumn("state_bytes").withDefault("0"),
    textColumn("status").withDefault("'writing'"),
    dateTimeColumn("created_at").withDefault("CURRENT_TIMESTAMP"),
    dateTimeColumn("ready_at").orNull(),
};
constexpr const char *generationUnique[] = {"org_scope", "source_generation"};
// `uniqueKeys` is a span of column lists, hence the outer array; one entry becomes one UNIQUE
// clause.
constexpr ColumnNames generationUniqueKeys[] = {generationUnique};

// The one foreign key of the schema: dropping a generation drops its documents, because every
// connection switches foreign keys on.
constexpr ColumnDefinition snapshotDocumentColumns[] = {
    integerColumn("generation_id")
        .withConstraint("REFERENCES crdt_snapshot_generations (id) ON DELETE CASCADE"),
    textColumn("document_id"),
    textColumn("document_type"),
    textColumn("crdt_state"),
    integerColumn("state_bytes"),
};
// With `generation_id` leading, the key's index also serves the cascade's search for a
// generation's rows.
constexpr const char *snapshotDocumentKey[] = {"generation_id", "document_id"};

// generation_id has no foreign key here: removing a generation removes these rows only where the
// deleting operation does so itself.
constexpr ColumnDefinition consolidatedChangeColumns[] = {
    textColumn("hlc"),
    textColumn("document_id"),
    integerColumn("generation_id"),
    dateTimeColumn("consolidated_at").withDefault("CURRENT_TIMESTAMP"),
};
// `generation_id` stays outside the key, so a change to a document has one row whichever
// generation consolidated it.
constexpr const char *consolidatedChangeKey[] = {"hlc", "document_id"};

} // namespace

constinit const TableDefinition crdtSnapshotFrontierTable{
    "crdt_snapshot_frontiers", frontierColumns, frontierKey, {}};
constinit const TableDefinition crdtSnapshotGenerationTable{
    "crdt_snapshot_generations", generationColumns, {}, generationUniqueKeys};
constinit const TableDefinition crdtSnapshotDocumentTable{
    "crdt_snapshot_documents", snapshotDocumentColumns, snapshotDocumentKey, {}};
constinit const TableDefinition crdtConsolidatedChangeTable{
    "crdt_consolidated_changes", consolidatedChangeColumns, consolidatedChangeKey, {}};

} // namespace zavro
