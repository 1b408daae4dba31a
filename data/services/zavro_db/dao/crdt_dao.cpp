/*
 * Passes each call on the CRDT tables to the part that does the work and adds no checks,
 * statements or transactions of its own. Static members go to static functions of the parts and
 * need no instance. The others mostly go through `m_documents` or `m_changeLog`, both built on the
 * same `ZavroDb`. The functions that return a task are not coroutines themselves: they hand back
 * the part's own task, so a failure reaches the caller unchanged in its `Result`. Arguments taken
 * by value are moved on, while executors and pointers are passed as they are and have to outlive
 * the task.
 */
#include "data/services/zavro_db/dao/crdt_dao.h"

#include "data/services/zavro_db/dao/crdt_document_statements.h"
#include "data/services/zavro_db/dao/crdt_ingress_batch_writer.h"
#include "data/services/zavro_db/dao/crdt_replica_eraser.h"
#include "data/services/zavro_db/dao/crdt_tables.h"

namespace zavro {

// Only a reference is kept, so the database must outlive this object. The class declares `m_db`
// before the two parts, and members are initialised in that order, so the parts' initialisers find
// the reference already bound.
CrdtDao::CrdtDao(ZavroDb &db) : m_db(db) {}

// The description getters return the reference that `CrdtTables` gives, so no description is
// copied here.
const TableDescription &CrdtDao::documentDescription()
{
    return CrdtTables::document();
}
const TableDescription &CrdtDao::documentTagDescription()
{
    return CrdtTables::documentTag();
}
const TableDescription &CrdtDao::documentPlayerDescription()
{
    return CrdtTables::documentPlayer();
}
const TableDescription &CrdtDao::changeLogDescription()
{
    return CrdtTables::changeLog();
}
const TableDescription &CrdtDao::syncPeerDescription()
{
    return CrdtTables::syncPeer();
}
const TableDescription &CrdtDao::syncHoleDescription()
{
    return CrdtTables::syncHole();
}
const TableDescription &CrdtDao::hlcStateDescription()
{
    return CrdtTables::hlcState();
}

ColumnValues CrdtDao::changeLogCompanion(const ChangeEntry &change,
                                         const std::optional<std::string> &orgId)
{
    return CrdtChangeLogDao::changeLogCompanion(change, orgId);
}

// `canonicalState` is taken by value, so a caller that already holds a serialised state can move
// it in. The rebuild code leaves it out, and the empty default is what reaches the row part.
Result<DocumentRowBundle> CrdtDao::documentRow(const CrdtDocument &document,
                                               const std::optional<std::string> &orgId,
                                               std::optional<std::string> canonicalState)
{
    return CrdtDocumentRowDao::documentRow(document, orgId, std::move(canonicalState));
}

Result<CrdtDocument> CrdtDao::decodeDocument(const DbDocument &row)
{
    return CrdtDocumentRowDao::decodeDocument(row);
}

// There are two kinds of "no row": a failed `Result` means the read failed, an empty optional
// means no such row. `recoverUnreadableState` relies on the difference, returning the first as a
// failure and reporting the second in its note.
Result<std::optional<DbDocument>> CrdtDao::documentRowOf(DbConnection &connection,
                                                         const std::string &id)
{
    return CrdtDocumentRowDao::documentRowOf(connection, id);
}

// The map's values are optional too, so an id missing from the map and an id mapped to nothing are
// different answers. Look ids up with `find`: `operator[]` would insert an empty value and turn
// the first into the second.
Result<std::map<std::string, std::optional<std::string>>>
CrdtDao::orgIdsOf(DbConnection &connection, const std::vector<std::string> &documentIds)
{
    return CrdtDocumentRowDao::orgIdsOf(connection, documentIds);
}

Result<std::int64_t> CrdtDao::changeLogRowCount(DbConnection &connection,
                                                const std::string &documentId)
{
    return CrdtChangeLogDao::changeLogRowCount(connection, documentId);
}

void CrdtDao::addDocumentRow(DbBatch &batch, const DocumentRowBundle &bundle,
                             const DbDocument *stored)
{
    CrdtDocumentStatements::addDocumentRow(batch, bundle, stored);
}

// Takes the stored row by reference, so it can only be asked when there is one. The result holds
// views, not strings, so pass it to the statement builder at once, as `writeRow` in the rebuild
// code does.
std::vector<std::string_view> CrdtDao::unchangedIndexedColumns(const DocumentRowBundle &row,
                                                               const DbDocument &stored)
{
    return CrdtDocumentStatements::unchangedIndexedColumns(row, stored);
}

TableSet CrdtDao::documentWriteKeys(const DocumentRowBundle &bundle, const DbDocument *stored)
{
    return CrdtDocumentStatements::documentWriteKeys(bundle, stored);
}

// The returned table set has to be picked up from this call, whereas `addDocumentRow` returns
// nothing and the keys of a row write come from `documentWriteKeys`.
TableSet CrdtDao::addLocalChanges(DbBatch &batch, const std::vector<ChangeEntry> &changes,
                                  const std::optional<std::string> &orgId)
{
    return CrdtChangeLogDao::addLocalChanges(batch, changes, orgId);
}

void CrdtDao::addOrgReassignment(DbBatch &batch, const std::string &documentId,
                                 const std::optional<std::string> &orgId)
{
    CrdtChangeLogDao::addOrgReassignment(batch, documentId, orgId);
}

// The id is taken by value, so the task never refers to the caller's own string. The executor is
// only a reference and must live until the task has finished.
QCoro::Task<Result<std::optional<DbDocument>>> CrdtDao::getDocument(DbExecutor &ex, std::string id)
{
    return m_documents.getDocument(ex, std::move(id));
}

QCoro::Task<Result<std::vector<DbDocument>>>
CrdtDao::getDocumentsByIds(DbExecutor &ex, std::vector<std::string> ids)
{
    return m_documents.getDocumentsByIds(ex, std::move(ids));
}

QCoro::Task<Result<std::vector<DbDocument>>>
CrdtDao::getDocumentStatesByIds(DbExecutor &ex, std::vector<std::string> ids)
{
    return m_documents.getDocumentStatesByIds(ex, std::move(ids));
}

// First half of a two-step read: it needs the connection and returns raw rows.
// `documentStatesFrom` does the decoding from those rows alone, and a row that cannot be decoded
// is reported there, through its `Result`.
std::vector<SqlRow> CrdtDao::documentStateRowsOf(DbConnection &connection,
                                                 const std::vector<std::string> &ids)
{
    return CrdtDocumentRowDao::documentStateRowsOf(connection, ids);
}

Result<std::vector<DbDocument>> CrdtDao::documentStatesFrom(const std::vector<SqlRow> &rows)
{
    return CrdtDocumentRowDao::documentStatesFrom(rows);
}

QCoro::Task<Result<std::vector<DbDocument>>> CrdtDao::getAllDocuments(DbExecutor &ex)
{
    return m_documents.getAllDocuments(ex);
}

// The watch functions take no executor, so a caller cannot run them on its open transaction; they
// go through the database `m_documents` was built with.
Stream<std::vector<DbDocument>> CrdtDao::watchDocumentRows(std::string id)
{
    return m_documents.watchDocumentRows(std::move(id));
}

Stream<std::vector<DbDocument>> CrdtDao::watchDocumentsByType(std::string type,
                                                              std::optional<std::string> entityId,
                                                              bool includeDeleted)
{
    return m_documents.watchDocumentsByType(std::move(type), std::move(entityId), includeDeleted);
}

Stream<std::vector<DbDocument>>
CrdtDao::watchDocumentsByParent(std::string parentId, std::optional<std::string> parentMap)
{
    return m_documents.watchDocumentsByParent(std::move(parentId), std::move(parentMap));
}

QCoro::Task<Result<void>> CrdtDao::upsertDocument(DbExecutor &ex, DocumentRowBundle bundle)
{
    return m_documents.upsertDocument(ex, std::move(bundle));
}

// `stored` is a plain pointer handed into the task, so the row it points to must stay alive and
// unchanged until the task has been awaited. The rebuild loops do this by awaiting the write while
// the row is still in scope.
QCoro::Task<Result<void>> CrdtDao::upsertDocument(DbExecutor &ex, DocumentRowBundle bundle,
                                                  const DbDocument *stored)
{
    return m_documents.upsertDocument(ex, std::move(bundle), stored);
}

QCoro::Task<Result<void>> CrdtDao::appendChange(DbExecutor &ex, ChangeEntry change,
                                                std::optional<std::string> orgId,
                                                bool persistLocalClock)
{
    return m_changeLog.appendChange(ex, std::move(change), std::move(orgId), persistLocalClock);
}

QCoro::Task<Result<void>> CrdtDao::appendLocalChanges(DbExecutor &ex,
                                                      std::vector<ChangeEntry> changes,
                                                      std::optional<std::string> orgId)
{
    return m_changeLog.appendLocalChanges(ex, std::move(changes), std::move(orgId));
}

// Uses the static function and the given executor only, so it joins the caller's transaction
// without touching `m_changeLog`.
QCoro::Task<Result<void>> CrdtDao::advanceLocalClock(DbExecutor &ex, Hlc hlc)
{
    return CrdtChangeLogDao::advanceLocalClock(ex, std::move(hlc));
}

// Overrides `LocalClockSeedSource`, whose signature has no executor, so this read goes through the
// database held by `m_changeLog` and not through a caller's transaction.
QCoro::Task<Result<std::optional<Hlc>>> CrdtDao::loadLocalClockSeed(std::string nodeId)
{
    return m_changeLog.loadLocalClockSeed(std::move(nodeId));
}

QCoro::Task<Result<void>> CrdtDao::reassignDocumentOrg(DbExecutor &ex, std::string documentId,
                                                       std::optional<std::string> orgId)
{
    return m_changeLog.reassignDocumentOrg(ex, std::move(documentId), std::move(orgId));
}

QCoro::Task<Result<void>> CrdtDao::writeIngressBatch(DbExecutor &ex,
                                                     std::vector<QueuedChange> changes,
                                                     std::vector<DocumentRowBundle> rows,
                                                     std::vector<ResolvedSyncHole> holes,
                                                     KnownPlacements known)
{
    return CrdtIngressBatchWriter::writeIngressBatch(ex, std::move(changes), std::move(rows),
                                                     std::move(holes), std::move(known));
}

// `rows` is the one argument taken by non-const reference, so do not count on its contents after
// the call. The result may be empty; check it before moving it into `writePreparedIngressBatch`.
std::optional<PreparedIngressBatch> CrdtDao::prepareIngressBatch(
    const std::vector<QueuedChange> &changes, std::vector<DocumentRowBundle> &rows,
    const std::vector<ResolvedSyncHole> &holes, const KnownPlacements &known)
{
    return CrdtIngressBatchWriter::prepareIngressBatch(changes, rows, holes, known);
}

QCoro::Task<Result<void>> CrdtDao::writePreparedIngressBatch(DbExecutor &ex,
                                                             PreparedIngressBatch prepared)
{
    return CrdtIngressBatchWriter::writePreparedIngressBatch(ex, std::move(prepared));
}

DocumentPlacement CrdtDao::placementOf(const DocumentRowBundle &row)
{
    return CrdtDocumentStatements::placementOf(row);
}

QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
CrdtDao::getChangesSince(DbExecutor &ex, std::map<std::string, Hlc> versionVector,
                         std::optional<std::string> orgId)
{
    return m_changeLog.getChangesSince(ex, std::move(versionVector), std::move(orgId));
}

QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
CrdtDao::getChangesByKeys(DbExecutor &ex, std::vector<std::string> keys)
{
    return m_changeLog.getChangesByKeys(ex, std::move(keys));
}

QCoro::Task<Result<std::map<std::string, std::optional<std::string>>>>
CrdtDao::getOrgIdsForDocuments(DbExecutor &ex, std::vector<std::string> documentIds)
{
    return m_documents.getOrgIdsForDocuments(ex, std::move(documentIds));
}

// `orgId` is a plain string here, unlike the optional one of `getChangesSince`, so a caller
// without an organisation has no value to pass.
QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
CrdtDao::localChangesBeyondSnapshot(DbExecutor &ex, std::optional<Hlc> frontier, std::string nodeId,
                                    std::string orgId)
{
    return m_changeLog.localChangesBeyondSnapshot(ex, std::move(frontier), std::move(nodeId),
                                                  std::move(orgId));
}

QCoro::Task<Result<std::vector<DbChangeLogEntry>>> CrdtDao::rebuildChanges(DbExecutor &ex,
                                                                           std::string documentId)
{
    return m_changeLog.rebuildChanges(ex, std::move(documentId));
}

// The synchronous twin of `rebuildChanges`, for work that already holds the connection, such as
// `recoverUnreadableState`.
Result<std::vector<DbChangeLogEntry>> CrdtDao::rebuildChangesOf(DbConnection &connection,
                                                                const std::string &documentId)
{
    return CrdtChangeLogDao::rebuildChangesOf(connection, documentId);
}

// A caller that needs the removal to be all or nothing has to pass its open transaction as `ex`.
QCoro::Task<Result<void>> CrdtDao::clearReplicaForOrg(DbExecutor &ex, std::string orgId)
{
    return CrdtReplicaEraser::clearReplicaForOrg(ex, std::move(orgId));
}

QCoro::Task<Result<void>> CrdtDao::wipeAll(DbExecutor &ex)
{
    return CrdtReplicaEraser::wipeAll(ex);
}

std::string CrdtDao::documentIdKey(std::string_view id)
{
    return CrdtDocumentStatements::documentIdKey(id);
}

std::string CrdtDao::documentTypeKey(std::string_view type)
{
    return CrdtDocumentStatements::documentTypeKey(type);
}

std::string CrdtDao::documentTypeEntityKey(std::string_view type, std::string_view entityId)
{
    return CrdtDocumentStatements::documentTypeEntityKey(type, entityId);
}

std::string CrdtDao::documentParentKey(std::string_view parentId)
{
    return CrdtDocumentStatements::documentParentKey(parentId);
}

// Builds text only and binds nothing. The caller binds the values in the order they stand in
// `values`, as `writeRow` does, so the same `ColumnValues` must serve for both the text and the
// arguments.
std::string CrdtDao::documentUpsertSql(const ColumnValues &values,
                                       const std::vector<std::string_view> &unchanged,
                                       const std::vector<std::string_view> &keptWhenSet)
{
    return CrdtDocumentStatements::documentUpsertSql(values, unchanged, keptWhenSet);
}

std::string CrdtDao::documentUpdateSql(const ColumnValues &values,
                                       const std::vector<std::string_view> &unchanged,
                                       const std::vector<std::string_view> &keptWhenSet)
{
    return CrdtDocumentStatements::documentUpdateSql(values, unchanged, keptWhenSet);
}

} // namespace zavro
