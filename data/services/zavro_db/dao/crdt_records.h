#pragma once

#include "core/result/result.h"
#include "crdt/changes/change_entry.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/dao/sync_hole_dao.h"
#include "data/services/zavro_db/zavro_db.h"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

namespace zavro {

/// One row of `documents`: a document's whole state plus the columns projected from it.
struct DbDocument
{
    std::string id;
    std::string type;
    std::optional<std::string> parentId;
    std::optional<std::string> parentMap;
    std::optional<std::string> entityId;
    std::optional<std::string> ownerId;
    std::string crdtState;
    std::optional<std::string> orgId;
    std::string createdHlc;
    std::string updatedHlc;
    bool isDeleted = false;
    std::optional<std::string> title;
    std::optional<std::string> visibility;
    std::optional<std::string> sessionType;
    std::optional<std::string> timestampUtc;
    std::optional<std::string> status;

    bool operator==(const DbDocument &) const = default;
    static Result<DbDocument> fromRow(const SqlRow &row);
};

/// One row of `change_log`.
struct DbChangeLogEntry
{
    std::int64_t id = 0;
    std::string hlc;
    std::string nodeId;
    std::string documentId;
    std::string documentType;
    std::string operation;
    std::optional<std::string> orgId;
    std::optional<std::string> quarantinedAt;
    std::optional<std::string> quarantineReason;

    bool operator==(const DbChangeLogEntry &) const = default;
    static Result<DbChangeLogEntry> fromRow(const SqlRow &row);
};

/// What one writer of `documents` writes: the row (without `org_id` unless one was given) and the
/// child rows of its "tags" and "roster_slot_ids" sets.
struct DocumentRowBundle
{
    std::string id;
    ColumnValues document;
    std::vector<std::string> rosterSlotIds;
    std::vector<std::string> tags;
};

/// Where a stored document sits: the indexed columns of its row.
struct DocumentPlacement
{
    std::optional<std::string> type;
    std::optional<std::string> entityId;
    std::optional<std::string> parentId;
    bool operator==(const DocumentPlacement &) const = default;
};

/// What a writer knows of the rows as the table holds them now, by id: the placement of a stored
/// row, or none for a document known to be absent. A row it has no entry for is read.
using KnownPlacements = std::unordered_map<std::string, std::optional<DocumentPlacement>>;

/// A change queued by an ingress chunk for the change log, with its organisation.
struct QueuedChange
{
    ChangeEntry entry;
    std::optional<std::string> orgId;
};

/// A sync hole filled by an ingress chunk, deleted when the chunk's buffer is written out.
struct ResolvedSyncHole
{
    SyncHole hole;
    std::string orgScope;
    std::string remotePeerId;
    bool operator==(const ResolvedSyncHole &) const = default;
};

/// The statements and watch keys of an ingress batch, built before the transaction that writes
/// them, so the write only sends them.
struct PreparedIngressBatch
{
    DbBatch batch;
    TableSet keys;
};

/// Ids per statement of the batched reads and deletes by id.
inline constexpr std::size_t documentIdChunk = 500;

/// The text columns of the CRDT tables, read and bound. Each read fails when the column is missing;
/// `readTextColumn` also when it holds NULL, `readOptionalTextColumn` gives none for NULL.
Result<std::string> readTextColumn(const SqlRow &row, std::string_view column);
Result<std::optional<std::string>> readOptionalTextColumn(const SqlRow &row,
                                                          std::string_view column);
/// The text, or NULL without one.
SqlValue optionalSqlText(const std::optional<std::string> &value);
/// The values as bound arguments, in their order.
SqlArgs textSqlArgs(const std::vector<std::string> &values);
/// Whether the two records name the same columns in the same order.
bool sameColumnNames(const ColumnValues &a, const ColumnValues &b);

} // namespace zavro
