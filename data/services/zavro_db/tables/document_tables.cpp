/*
 * Defines the documents table and two child tables that hold one row per document and tag or per
 * document and player. The children refer to their document by document_id.
 */
#include "data/services/zavro_db/tables/document_tables.h"

namespace zavro {

namespace {

// is_deleted is the only column with a default. The others without orNull, such as crdt_state and
// both hlc columns, must be supplied on insert.
constexpr ColumnDefinition documentColumns[] = {
    textColumn("id"),
    textColumn("type"),
    textColumn("parent_id").orNull(),
    textColumn("parent_map").orNull(),
    textColumn("entity_id").orNull(),
    textColumn("owner_id").orNull(),
    textColumn("crdt_state"),
    textColumn("org_id").orNull(),
    textColumn("created_hlc"),
    textColumn("updated_hlc"),
    booleanColumn("is_deleted").withDefault("0"),
    textColumn("title").orNull(),
    textColumn("visibility").orNull(),
    textColumn("session_type").orNull(),
    textColumn("timestamp_utc").orNull(),
    textColumn("status").orNull(),
};
constexpr const char *documentKey[] = {"id"};

constexpr ColumnDefinition documentTagColumns[] = {
    textColumn("document_id"),
    textColumn("tag"),
};
// With both columns in the key, a tag can be on many documents but only once on each.
constexpr const char *documentTagKey[] = {"document_id", "tag"};

constexpr ColumnDefinition documentPlayerColumns[] = {
    textColumn("document_id"),
    textColumn("player_id"),
};
constexpr const char *documentPlayerKey[] = {"document_id", "player_id"};

} // namespace

constinit const TableDefinition documentTable{"documents", documentColumns, documentKey, {}};
constinit const TableDefinition documentTagTable{
    "document_tags", documentTagColumns, documentTagKey, {}};
constinit const TableDefinition documentPlayerTable{
    "document_players", documentPlayerColumns, documentPlayerKey, {}};

} // namespace zavro
