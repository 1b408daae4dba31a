/*
 * Declares the tables for scene tags, period templates and the categories in focus per entity.
 * Tags and templates carry an `is_deleted` flag and a CRDT state, so a deletion can be kept as a
 * row, and queries have to filter on the flag. Focus rows have neither.
 */
#include "data/services/zavro_db/tables/tagging_tables.h"

namespace zavro {

namespace {

// Defaults are SQL text, so a string needs its own single quotes inside the C++ literal:
// `'entity'` is a value, while a bare `entity` would not be a string literal.
constexpr ColumnDefinition sceneTagDefinitionColumns[] = {
    textColumn("id"),
    textColumn("entity_id").orNull(),
    textColumn("user_id").orNull(),
    textColumn("scope").withDefault("'entity'"),
    textColumn("label"),
    textColumn("color_hex"),
    textColumn("category").orNull(),
    textColumn("condition_type").withDefault("'or'"),
    integerColumn("sort_order").withDefault("0"),
    booleanColumn("is_deleted").withDefault("0"),
    textColumn("crdt_state").withDefault("'{}'"),
};
constexpr const char *sceneTagDefinitionKey[] = {"id"};

constexpr ColumnDefinition periodTemplateColumns[] = {
    textColumn("id"),
    textColumn("entity_id"),
    textColumn("name"),
    textColumn("periods").withDefault("'[]'"),
    integerColumn("sort_order").withDefault("0"),
    booleanColumn("is_default").withDefault("0"),
    booleanColumn("is_deleted").withDefault("0"),
    textColumn("crdt_state").withDefault("'{}'"),
};
constexpr const char *periodTemplateKey[] = {"id"};

constexpr ColumnDefinition taggingFocusColumns[] = {
    textColumn("entity_id"),
    textColumn("category_uuid"),
    dateTimeColumn("updated_at"),
};
// One row per pair, so an entity can have several categories in focus but none twice.
constexpr const char *taggingFocusKey[] = {"entity_id", "category_uuid"};

} // namespace

constinit const TableDefinition sceneTagDefinitionTable{
    "scene_tag_definitions_v2", sceneTagDefinitionColumns, sceneTagDefinitionKey, {}};
constinit const TableDefinition periodTemplateTable{
    "period_templates", periodTemplateColumns, periodTemplateKey, {}};
constinit const TableDefinition taggingFocusTable{
    "tagging_focus_v1", taggingFocusColumns, taggingFocusKey, {}};

} // namespace zavro
