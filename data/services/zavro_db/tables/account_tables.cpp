/*
 * Defines five tables as constants, each from a column array, a key array and the SQL name that
 * ties them together. The arrays are private to this source file; other code reaches them through
 * the TableDefinition objects at the end.
 */
#include "data/services/zavro_db/tables/account_tables.h"

namespace zavro {

namespace {

// The two tokens are credentials; the secure store holds them and the columns keep empty text.
constexpr ColumnDefinition serverAuthSessionColumns[] = {
    textColumn("user_id"),
    textColumn("token").asSecret(),
    textColumn("refresh_token").asSecret(),
    textColumn("user_data").convertedBy(ColumnConverter::UserData),
    textColumn("org_id").orNull(),
};
constexpr const char *serverAuthSessionKey[] = {"user_id"};

constexpr ColumnDefinition entityColumns[] = {
    textColumn("id"),
    textColumn("value").convertedBy(ColumnConverter::JsonValue),
    dateTimeColumn("last_server_sync_at"),
};
constexpr const char *entityKey[] = {"id"};

// The key is uuid alone, so many recordings can share a recorder, entity or session.
constexpr ColumnDefinition recordingColumns[] = {
    textColumn("uuid"),
    textColumn("recorder_id"),
    textColumn("entity_id"),
    textColumn("session_id"),
    textColumn("value").convertedBy(ColumnConverter::JsonValue),
};
constexpr const char *recordingKey[] = {"uuid"};

// Both settings may be NULL, so a row can hold one of them and leave the other unset.
constexpr ColumnDefinition sessionSettingsColumns[] = {
    textColumn("session_id"),
    booleanColumn("automatic_download").orNull(),
    textColumn("download_profile").orNull(),
};
constexpr const char *sessionSettingsKey[] = {"session_id"};

constexpr ColumnDefinition userSettingColumns[] = {
    textColumn("key"),
    textColumn("value"),
};
constexpr const char *userSettingKey[] = {"key"};

} // namespace

// constinit makes the compiler reject a definition that would need run-time initialisation, so
// code that runs during start-up already finds the tables complete.
constinit const TableDefinition serverAuthSessionTable{
    "server_auth_session_table", serverAuthSessionColumns, serverAuthSessionKey, {}};
constinit const TableDefinition entityTable{"entity_table", entityColumns, entityKey, {}};
constinit const TableDefinition recordingTable{
    "recording_table", recordingColumns, recordingKey, {}};
constinit const TableDefinition sessionSettingsTable{
    "session_settings_table", sessionSettingsColumns, sessionSettingsKey, {}};
// The SQL name does not follow the `_table` ending of the others; statements must use the string
// given here.
constinit const TableDefinition userSettingTable{
    "user_settings", userSettingColumns, userSettingKey, {}};

} // namespace zavro
