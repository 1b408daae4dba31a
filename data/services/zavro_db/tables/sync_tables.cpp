/*
 * Declares the change log, the last clock value per node, and per-peer progress together with the
 * changes still missing from a peer. The tables refer to each other by value alone, without
 * foreign keys, so code that removes a peer or a change has to clean up related rows itself.
 */
#include "data/services/zavro_db/tables/sync_tables.h"

namespace zavro {

namespace {

// The row id is the sole key. Nothing here stops two rows from carrying the same `hlc` and
// `document_id`, so a writer that needs them unique must check.
constexpr ColumnDefinition changeLogColumns[] = {
    integerColumn("id").withConstraint(autoincrementKey),
    textColumn("hlc"),
    textColumn("node_id"),
    textColumn("document_id"),
    textColumn("document_type"),
    textColumn("operation"),
    dateTimeColumn("created_at").withDefault("CURRENT_TIMESTAMP"),
    textColumn("org_id").orNull(),
    dateTimeColumn("quarantined_at").orNull(),
    textColumn("quarantine_reason").orNull(),
};

constexpr ColumnDefinition hlcStateColumns[] = {
    textColumn("node_id"),
    textColumn("last_hlc"),
};
constexpr const char *hlcStateKey[] = {"node_id"};

constexpr ColumnDefinition syncPeerColumns[] = {
    textColumn("peer_id"),
    textColumn("version_vector"),
    dateTimeColumn("last_sync_at").orNull(),
    textColumn("peer_type").orNull(),
    textColumn("org_id").withDefault("''"),
    textColumn("scan_cursor").orNull(),
    textColumn("applied_version_vector").orNull(),
    integerColumn("snapshot_generation").withDefault("0"),
    textColumn("hole_cursor_hlc").orNull(),
    textColumn("hole_cursor_document_id").orNull(),
};
// A peer has separate progress for each organisation, so updates must match both columns.
constexpr const char *syncPeerKey[] = {"peer_id", "org_id"};

// `retry_count` starts at 1, so the insert itself counts as the first attempt.
constexpr ColumnDefinition syncHoleColumns[] = {
    textColumn("remote_peer_id"),
    textColumn("org_scope").withDefault("''"),
    textColumn("hlc"),
    textColumn("document_id"),
    integerColumn("retry_count").withDefault("1"),
    dateTimeColumn("first_seen_at"),
    dateTimeColumn("last_attempt_at"),
};
// All four columns identify a hole: one change can be missing from two peers and is then tracked
// and retried separately for each.
constexpr const char *syncHoleKey[] = {"remote_peer_id", "org_scope", "hlc", "document_id"};

} // namespace

constinit const TableDefinition changeLogTable{"change_log", changeLogColumns, {}, {}};
constinit const TableDefinition hlcStateTable{"hlc_state", hlcStateColumns, hlcStateKey, {}};
constinit const TableDefinition syncPeerTable{"sync_peers", syncPeerColumns, syncPeerKey, {}};
constinit const TableDefinition syncHoleTable{"sync_holes", syncHoleColumns, syncHoleKey, {}};

} // namespace zavro
