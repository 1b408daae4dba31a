#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "crdt/changes/change_entry.h"
#include "crdt/clock/hlc.h"
#include "crdt/clock/local_clock_seed_source.h"
#include "crdt/document/crdt_document.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/dao/sync_hole_dao.h"
#include "data/services/zavro_db/table_description.h"
#include "data/services/zavro_db/zavro_db.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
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

/// Access to the CRDT tables. Every operation runs on the executor it is given: the database, or
/// the caller's open transaction, so that it joins the caller's unit of work.
class CrdtDao : public LocalClockSeedSource
{
public:
    explicit CrdtDao(ZavroDb &db);

    ZavroDb &db() const { return m_db; }

    static const TableDescription &documentDescription();
    static const TableDescription &documentTagDescription();
    static const TableDescription &documentPlayerDescription();
    static const TableDescription &changeLogDescription();
    static const TableDescription &hlcStateDescription();
    static const TableDescription &syncPeerDescription();
    static const TableDescription &syncHoleDescription();

    /// The insert record of a change; `org_id` is left out without an organisation.
    static ColumnValues changeLogCompanion(const ChangeEntry &change,
                                           const std::optional<std::string> &orgId);
    /// The row bundle of a document, built from its projection. A document past the limits the
    /// store's reader applies (`JsonLimits::documentState()`) is refused, so nothing is written
    /// that could not be read back.
    static Result<DocumentRowBundle>
    documentRow(const CrdtDocument &document,
                const std::optional<std::string> &orgId = std::nullopt,
                std::optional<std::string> canonicalState = std::nullopt);
    /// Decodes the stored state of a row.
    static Result<CrdtDocument> decodeDocument(const DbDocument &row);

    // The synchronous parts of a local write, for work that runs on the database thread (inside
    // one job of `DbExecutor::run`); the batches are run by the caller (`DbBatch::execute`).

    static Result<std::optional<DbDocument>> documentRowOf(DbConnection &connection,
                                                           const std::string &id);
    static Result<std::map<std::string, std::optional<std::string>>>
    orgIdsOf(DbConnection &connection, const std::vector<std::string> &documentIds);
    /// The change-log rows of a document.
    static Result<std::int64_t> changeLogRowCount(DbConnection &connection,
                                                  const std::string &documentId);
    /// The row, its child deletes and child inserts. Given the row as stored (null for a new
    /// document), the update leaves alone the indexed columns that keep their values.
    static void addDocumentRow(DbBatch &batch, const DocumentRowBundle &bundle,
                               const DbDocument *stored = nullptr);
    /// The columns of `row` whose index entries need no rewrite: indexed columns that hold the
    /// values `stored` has.
    static std::vector<std::string_view> unchangedIndexedColumns(const DocumentRowBundle &row,
                                                                 const DbDocument &stored);
    /// The live-query keys a write of `bundle` concerns, with those of the row as `stored` holds
    /// it (null for a new document): a write can move a document out of a list.
    static TableSet documentWriteKeys(const DocumentRowBundle &bundle, const DbDocument *stored);
    /// As `appendLocalChanges`; the live-query keys to mark once the batch ran.
    static TableSet addLocalChanges(DbBatch &batch, const std::vector<ChangeEntry> &changes,
                                    const std::optional<std::string> &orgId);
    /// As `reassignDocumentOrg`.
    static void addOrgReassignment(DbBatch &batch, const std::string &documentId,
                                   const std::optional<std::string> &orgId);

    QCoro::Task<Result<std::optional<DbDocument>>> getDocument(DbExecutor &ex, std::string id);
    /// Reads at most 500 ids per statement; none for an empty list.
    QCoro::Task<Result<std::vector<DbDocument>>> getDocumentsByIds(DbExecutor &ex,
                                                                   std::vector<std::string> ids);
    /// The same, reading only what decoding and placing a document take: its id, type, parent id,
    /// entity id and state; the other members keep their defaults.
    QCoro::Task<Result<std::vector<DbDocument>>>
    getDocumentStatesByIds(DbExecutor &ex, std::vector<std::string> ids);
    /// The same rows read on the database thread, for work that already runs there, and read
    /// into records afterwards (on the main thread, which is idle while the database commits).
    static std::vector<SqlRow> documentStateRowsOf(DbConnection &connection,
                                                   const std::vector<std::string> &ids);
    static Result<std::vector<DbDocument>> documentStatesFrom(const std::vector<SqlRow> &rows);
    QCoro::Task<Result<std::vector<DbDocument>>> getAllDocuments(DbExecutor &ex);

    /// The live row queries behind the repository's streams: the rows as stored, undecoded, so
    /// that the repository decodes each result once for all its listeners.
    Stream<std::vector<DbDocument>> watchDocumentRows(std::string id);
    Stream<std::vector<DbDocument>> watchDocumentsByType(std::string type,
                                                         std::optional<std::string> entityId,
                                                         bool includeDeleted);
    Stream<std::vector<DbDocument>> watchDocumentsByParent(std::string parentId,
                                                           std::optional<std::string> parentMap);

    /// Writes the row (insert, or update of the columns it holds) and replaces its child rows, in
    /// one (nested) transaction.
    QCoro::Task<Result<void>> upsertDocument(DbExecutor &ex, DocumentRowBundle bundle);
    /// The same for a caller that read the stored row (`stored`, null for a new document) in the
    /// same transaction: the queries its old placement concerns are taken from that row, so the
    /// write reads nothing. `stored` is read before this returns.
    QCoro::Task<Result<void>> upsertDocument(DbExecutor &ex, DocumentRowBundle bundle,
                                             const DbDocument *stored);
    /// Insert-or-ignore of one change; optionally raises the local clock; assigns the organisation
    /// to the document row when it has none.
    QCoro::Task<Result<void>> appendChange(DbExecutor &ex, ChangeEntry change,
                                           std::optional<std::string> orgId,
                                           bool persistLocalClock = false);
    /// The changes of one local write in one batch: insert-or-ignore of each, one advance of the
    /// local clock per node to its newest stamp, and the organisation of each document that has
    /// none, as `appendChange` with `persistLocalClock` does it change by change.
    QCoro::Task<Result<void>> appendLocalChanges(DbExecutor &ex, std::vector<ChangeEntry> changes,
                                                 std::optional<std::string> orgId);
    QCoro::Task<Result<void>> advanceLocalClock(DbExecutor &ex, Hlc hlc);
    QCoro::Task<Result<std::optional<Hlc>>> loadLocalClockSeed(std::string nodeId) override;
    QCoro::Task<Result<void>> reassignDocumentOrg(DbExecutor &ex, std::string documentId,
                                                  std::optional<std::string> orgId);

    /// Writes a drained ingress buffer in one batch inside the current transaction. The rows
    /// `known` places are not read again: their entries must hold what the table holds.
    QCoro::Task<Result<void>> writeIngressBatch(DbExecutor &ex, std::vector<QueuedChange> changes,
                                                std::vector<DocumentRowBundle> rows,
                                                std::vector<ResolvedSyncHole> holes = {},
                                                KnownPlacements known = {});
    /// What `writeIngressBatch` would send for the same writes, built without the database: none
    /// when there is nothing to write or `known` lacks a row's placement (the write then reads
    /// it). Takes the rows' values only when it builds the batch. The entries of `known` must hold
    /// what the table holds when the batch is sent.
    static std::optional<PreparedIngressBatch>
    prepareIngressBatch(const std::vector<QueuedChange> &changes,
                        std::vector<DocumentRowBundle> &rows,
                        const std::vector<ResolvedSyncHole> &holes, const KnownPlacements &known);
    /// Sends a batch `prepareIngressBatch` built, inside the current transaction.
    QCoro::Task<Result<void>> writePreparedIngressBatch(DbExecutor &ex,
                                                        PreparedIngressBatch prepared);
    /// Where `row` puts its document.
    static DocumentPlacement placementOf(const DocumentRowBundle &row);

    QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
    getChangesSince(DbExecutor &ex, std::map<std::string, Hlc> versionVector,
                    std::optional<std::string> orgId);
    QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
    getChangesByKeys(DbExecutor &ex, std::vector<std::string> keys);
    QCoro::Task<Result<std::map<std::string, std::optional<std::string>>>>
    getOrgIdsForDocuments(DbExecutor &ex, std::vector<std::string> documentIds);

    /// The organisation's own live changes of `nodeId` after its frontier stamp (all of them
    /// without one), by stamp then log id.
    QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
    localChangesBeyondSnapshot(DbExecutor &ex, std::optional<Hlc> frontier, std::string nodeId,
                               std::string orgId);
    /// The rows a rebuild of the document applies: all but those quarantined for a reason in
    /// `rebuildSkippedReasons` (failed receptions, rows that do not read), by stamp then log id.
    QCoro::Task<Result<std::vector<DbChangeLogEntry>>> rebuildChanges(DbExecutor &ex,
                                                                      std::string documentId);
    /// The same rows read on the database thread, for work that already runs there.
    static Result<std::vector<DbChangeLogEntry>> rebuildChangesOf(DbConnection &connection,
                                                                  const std::string &documentId);

    /// Removes everything stored for one organisation: its documents with their child rows, its
    /// change log (quarantined rows too), holes, peers, generations with their snapshot and
    /// consolidated rows, and frontiers. Rows of other organisations and rows without one stay;
    /// so does the clock state. Opens no transaction: the caller's makes it atomic.
    QCoro::Task<Result<void>> clearReplicaForOrg(DbExecutor &ex, std::string orgId);
    /// Empties the document, sync and snapshot tables in one transaction; the clock state stays.
    QCoro::Task<Result<void>> wipeAll(DbExecutor &ex);

    /// The names a document's live queries listen to besides "documents": a write of one
    /// document re-runs only the queries of its id, its type (and entity) and its parent. A write
    /// that notes the whole "documents" table re-runs all of them.
    static std::string documentIdKey(std::string_view id);
    static std::string documentTypeKey(std::string_view type);
    static std::string documentTypeEntityKey(std::string_view type, std::string_view entityId);
    static std::string documentParentKey(std::string_view parentId);
    /// The insert of a documents record that, on a conflict of its id, updates its other columns
    /// but those named in `unchanged`: columns the caller knows to hold these values already.
    /// Leaving an indexed column out spares its index entries a delete and a re-insert. A column
    /// named in `keptWhenSet` keeps a stored value that is not NULL.
    static std::string documentUpsertSql(const ColumnValues &values,
                                         const std::vector<std::string_view> &unchanged = {},
                                         const std::vector<std::string_view> &keptWhenSet = {});
    /// The update of a stored documents row by its id that writes what `documentUpsertSql` writes
    /// on a conflict, binding those columns in their order and then the id; empty when it would
    /// set nothing.
    static std::string documentUpdateSql(const ColumnValues &values,
                                         const std::vector<std::string_view> &unchanged,
                                         const std::vector<std::string_view> &keptWhenSet);

    /// Statements run by `getDocumentsByIds`, for callers that check the batching.
    std::int64_t documentReadStatements() const { return m_documentReadStatements; }

private:
    QCoro::Task<Result<std::vector<DbDocument>>>
    readDocumentsByIds(DbExecutor &ex, std::vector<std::string> ids, const char *columns,
                       std::function<Result<DbDocument>(const SqlRow &)> read);
    Stream<std::vector<DbDocument>> watchDocuments(std::string sql, SqlArgs args, std::string key);
    QCoro::Task<Result<void>> writeDocumentRow(DbExecutor &ex, DocumentRowBundle bundle,
                                               TableSet keys,
                                               std::vector<std::string_view> unchanged);
    static void addDocumentRowKeeping(DbBatch &batch, const DocumentRowBundle &bundle,
                                      const std::vector<std::string_view> &unchanged);
    static void addDocumentKeys(TableSet &keys, const std::optional<std::string> &id,
                                const std::optional<std::string> &type,
                                const std::optional<std::string> &entity,
                                const std::optional<std::string> &parent);
    /// The watch keys of the row as `row` will store it.
    static TableSet rowKeys(const DocumentRowBundle &row);
    /// The organisations a batch's changes bring, in the order they first appear, each with its
    /// documents.
    using OrgAssignments = std::vector<std::pair<std::string, std::vector<std::string>>>;
    static OrgAssignments orgAssignmentsOf(const std::vector<QueuedChange> &changes);
    /// The statements of an ingress batch; `placements` holds the stored placement of every row
    /// that has one. Takes the rows' values.
    static void addIngressStatements(DbBatch &batch, const std::vector<QueuedChange> &changes,
                                     std::vector<DocumentRowBundle> &rows,
                                     const std::vector<ResolvedSyncHole> &holes,
                                     const KnownPlacements &placements,
                                     const OrgAssignments &assignments);
    /// The watch keys an ingress batch adds to those of its rows: the documents it gives an
    /// organisation and the change log.
    static void addIngressKeys(TableSet &keys, const std::vector<QueuedChange> &changes,
                               const OrgAssignments &assignments);
    /// The part of `documentKeys` that needs no read: the keys of the rows and of the placements
    /// `known` has, those placements into `placements` when given, the ids it lacks into
    /// `unknown`. Whether `known` has every row; without `unknown` it stops at the first it lacks.
    static bool knownDocumentKeys(const std::vector<DocumentRowBundle> &rows,
                                  const KnownPlacements &known, TableSet &keys,
                                  KnownPlacements *placements, std::vector<std::string> *unknown);
    /// The watch keys of these documents as stored now and as `rows` will store them. The stored
    /// placements come from `known` where it has them, the others are read; all of them by id
    /// into `placements` when given.
    QCoro::Task<Result<TableSet>> documentKeys(DbExecutor &ex,
                                               const std::vector<DocumentRowBundle> &rows,
                                               const KnownPlacements &known = {},
                                               KnownPlacements *placements = nullptr);
    /// The columns of `row` whose index entries need no rewrite: indexed columns that hold the
    /// values the stored row has.
    static std::vector<std::string_view> unchangedIndexedColumns(const DocumentRowBundle &row,
                                                                 const DocumentPlacement &stored);

    ZavroDb &m_db;
    std::int64_t m_documentReadStatements = 0;
};

/// Ids per statement of the batched reads and deletes by id.
inline constexpr std::size_t documentIdChunk = 500;

} // namespace zavro
