/*
 * Defines five tables for links, shares, saved scenes, imported sessions and references to another
 * box's live session. The two pending tables keep an attempt count, the last attempt's time and
 * its error, so that their rows can record repeated tries. Credentials are marked asSecret column
 * by column, and a new column that holds one needs the same mark to be masked in diagnostic texts.
 */
#include "data/services/zavro_db/tables/sharing_tables.h"

namespace zavro {

namespace {

// A new row needs only code, long_url and created_at; attempts starts at 0, and the two last_
// columns stay NULL until something sets them.
constexpr ColumnDefinition pendingShortLinkColumns[] = {
    textColumn("code"),
    textColumn("long_url"),
    dateTimeColumn("created_at"),
    integerColumn("attempts").withDefault("0"),
    dateTimeColumn("last_attempt_at").orNull(),
    textColumn("last_error").orNull(),
};
constexpr const char *pendingShortLinkKey[] = {"code"};

// share_id may be NULL, so a row can exist before it has one. The status default is quoted inside
// the string because it is an SQL literal.
constexpr ColumnDefinition pendingSessionShareColumns[] = {
    textColumn("token").asSecret(),
    textColumn("share_id").orNull(),
    textColumn("short_code"),
    textColumn("session_id"),
    textColumn("audience"),
    textColumn("expires_preset"),
    textColumn("status").withDefault("'pending'"),
    integerColumn("attempts").withDefault("0"),
    dateTimeColumn("last_attempt_at").orNull(),
    textColumn("last_error").orNull(),
    dateTimeColumn("created_at"),
};
// The key is also a secret, so a masked diagnostic text cannot tell rows apart by it; short_code
// and session_id stay readable.
constexpr const char *pendingSessionShareKey[] = {"token"};

constexpr ColumnDefinition savedSharedSceneColumns[] = {
    textColumn("code"),
    textColumn("long_url"),
    textColumn("session_id"),
    textColumn("video_id"),
    realColumn("scene_start"),
    realColumn("scene_duration"),
    textColumn("title").orNull(),
    textColumn("creator").orNull(),
    textColumn("thumb_url").orNull(),
    dateTimeColumn("saved_at"),
    dateTimeColumn("last_opened_at"),
};
// Saving a scene under a code that is already stored conflicts with the existing row, so the two
// dates exist once per code.
constexpr const char *savedSharedSceneKey[] = {"code"};

// From share_token on, each column is nullable or has a default, so an insert can leave them all
// out. Of the columns before it, those without orNull must be given.
constexpr ColumnDefinition importedSessionColumns[] = {
    textColumn("session_id"),
    textColumn("code"),
    textColumn("source_creator").orNull(),
    dateTimeColumn("imported_at"),
    dateTimeColumn("last_metadata_refresh_at"),
    textColumn("session_name"),
    dateTimeColumn("session_date"),
    textColumn("sport"),
    textColumn("home_entity_id").orNull(),
    textColumn("home_entity_name").orNull(),
    textColumn("away_entity_id").orNull(),
    textColumn("away_entity_name").orNull(),
    textColumn("recorder_id").orNull(),
    dateTimeColumn("metadata_updated_at"),
    textColumn("videos_json"),
    textColumn("share_token").orNull().asSecret(),
    textColumn("events_json").withDefault("'[]'"),
    textColumn("share_status").withDefault("'active'"),
    textColumn("last_revision").orNull(),
    dateTimeColumn("last_success_at").orNull(),
    dateTimeColumn("last_checked_at").orNull(),
    textColumn("terminal_reason").orNull(),
};
// Keyed by session and not by code: the same session imported through two codes still has one row.
constexpr const char *importedSessionKey[] = {"session_id"};

// The guest key opens the opposing box's network and guest access; the QR code's share token is
// masked with it in every diagnostic text.
constexpr ColumnDefinition guestLiveRefColumns[] = {
    textColumn("own_session_id"),
    textColumn("box_mdns"),
    textColumn("box_node_id").orNull(),
    textColumn("box_session_id"),
    textColumn("guest_key").asSecret(),
    textColumn("wifi_ssid"),
    textColumn("share_token").orNull().asSecret(),
    textColumn("title").orNull(),
    dateTimeColumn("created_at"),
    dateTimeColumn("last_seen_at"),
};
// One own session can refer to several boxes and to several sessions on one box. box_node_id stays
// outside the key because it may be NULL, and SQLite treats NULLs in a key as different from each
// other, which would let duplicates in.
constexpr const char *guestLiveRefKey[] = {"own_session_id", "box_mdns", "box_session_id"};

} // namespace

// The _v1 ending is part of the SQL name in this and the following definitions, so changing it
// makes statements address a different table.
constinit const TableDefinition pendingShortLinkTable{
    "pending_short_links_v1", pendingShortLinkColumns, pendingShortLinkKey, {}};
constinit const TableDefinition pendingSessionShareTable{
    "pending_session_shares_v1", pendingSessionShareColumns, pendingSessionShareKey, {}};
constinit const TableDefinition savedSharedSceneTable{
    "saved_shared_scenes_v1", savedSharedSceneColumns, savedSharedSceneKey, {}};
constinit const TableDefinition importedSessionTable{
    "imported_sessions_v1", importedSessionColumns, importedSessionKey, {}};
constinit const TableDefinition guestLiveRefTable{
    "guest_live_refs_v1", guestLiveRefColumns, guestLiveRefKey, {}};

} // namespace zavro
