/*
 * Defines the tables for download progress, for the origin of a session's download and for known
 * recorders. They differ in what a row stands for: one media item, one session or one recorder, as
 * their keys show.
 */
#include "data/services/zavro_db/tables/download_tables.h"

namespace zavro {

namespace {

// An insert needs just media_id, session_id and status; the counters start at zero and updated_at
// may stay NULL.
constexpr ColumnDefinition downloadStateColumns[] = {
    textColumn("media_id"),
    textColumn("session_id"),
    textColumn("status"),
    realColumn("progress").withDefault("0.0"),
    integerColumn("total_bytes").withDefault("0"),
    integerColumn("downloaded_bytes").withDefault("0"),
    dateTimeColumn("updated_at").orNull(),
};
constexpr const char *downloadStateKey[] = {"media_id"};

// marked_at and evicted_at are whole milliseconds since the epoch, not date-time text.
constexpr ColumnDefinition downloadOriginColumns[] = {
    textColumn("session_id"),
    textColumn("origin"),
    integerColumn("marked_at"),
    integerColumn("evicted_at").orNull(),
};
// One origin per session: a plain insert for a session that is already marked fails on the key.
constexpr const char *downloadOriginKey[] = {"session_id"};

// The default is SQL text, so a string carries its own single quotes ('[]'), while the numeric
// defaults above have none.
constexpr ColumnDefinition knownRecorderColumns[] = {
    textColumn("recorder_id"),
    dateTimeColumn("first_connected_at"),
    dateTimeColumn("last_connected_at"),
    textColumn("display_name"),
    textColumn("last_seen_entity_ids_json").withDefault("'[]'"),
};
constexpr const char *knownRecorderKey[] = {"recorder_id"};

} // namespace

constinit const TableDefinition downloadStateTable{
    "download_state_v2", downloadStateColumns, downloadStateKey, {}};
constinit const TableDefinition downloadOriginTable{
    "download_origin_v1", downloadOriginColumns, downloadOriginKey, {}};
constinit const TableDefinition knownRecordersTable{
    "known_recorders_v1", knownRecorderColumns, knownRecorderKey, {}};

} // namespace zavro
