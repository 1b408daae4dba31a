/*
 * Declares three independent tables that keep JSON text with an update time, under a single text
 * key: session, mode or board. No foreign key ties them together, so deleting a row in one leaves
 * the others as they are.
 */
#include "data/services/zavro_db/tables/sport_tables.h"

namespace zavro {

namespace {

// No column has a default, so an insert must supply all but the three nullable JSON columns,
// `updated_at` included. With `session_id` as the key, a session has one current state and no
// history.
constexpr ColumnDefinition engineStateColumns[] = {
    textColumn("session_id"),
    integerColumn("engine_state_version"),
    textColumn("engine_status"),
    textColumn("engine_state_json"),
    textColumn("parties_json").orNull(),
    textColumn("sport_mode_spec_json").orNull(),
    textColumn("ui_manifest_json").orNull(),
    dateTimeColumn("updated_at"),
};
constexpr const char *engineStateKey[] = {"session_id"};

constexpr ColumnDefinition sportModeSpecColumns[] = {
    textColumn("mode_id"),
    textColumn("spec_json"),
    dateTimeColumn("updated_at"),
};
constexpr const char *sportModeSpecKey[] = {"mode_id"};

constexpr ColumnDefinition tacticsDraftColumns[] = {
    textColumn("board_id"),
    textColumn("layout_json"),
    dateTimeColumn("updated_at"),
};
constexpr const char *tacticsDraftKey[] = {"board_id"};

} // namespace

constinit const TableDefinition sportSessionEngineStateTable{
    "sport_session_engine_state_v1", engineStateColumns, engineStateKey, {}};
constinit const TableDefinition sportModeSpecCacheTable{
    "sport_mode_specs_v1", sportModeSpecColumns, sportModeSpecKey, {}};
constinit const TableDefinition tacticsBoardDraftTable{
    "tactics_board_drafts_v1", tacticsDraftColumns, tacticsDraftKey, {}};

} // namespace zavro
