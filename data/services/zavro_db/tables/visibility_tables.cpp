/*
 * Declares the table of virtual entities and the table of visibility decisions. They share no
 * foreign key, so a decision can exist for an entity that has no virtual row.
 */
#include "data/services/zavro_db/tables/visibility_tables.h"

namespace zavro {

namespace {

constexpr ColumnDefinition virtualEntityColumns[] = {
    textColumn("id"),
    textColumn("kind"),
    textColumn("display_name"),
    dateTimeColumn("created_at"),
};
constexpr const char *virtualEntityKey[] = {"id"};

// `decided_at` is required, so a row cannot be stored as seen but undecided without some time in
// it.
constexpr ColumnDefinition entityVisibilityColumns[] = {
    textColumn("entity_id"),
    textColumn("status"),
    dateTimeColumn("first_seen_at"),
    dateTimeColumn("decided_at"),
    textColumn("first_seen_via_recorder_id").orNull(),
    textColumn("display_name_cache"),
};
constexpr const char *entityVisibilityKey[] = {"entity_id"};

} // namespace

constinit const TableDefinition virtualEntityTable{
    "virtual_entities_v1", virtualEntityColumns, virtualEntityKey, {}};
constinit const TableDefinition entityVisibilityTable{
    "entity_visibility_v1", entityVisibilityColumns, entityVisibilityKey, {}};

} // namespace zavro
