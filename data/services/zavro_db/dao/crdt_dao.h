#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "crdt/changes/change_entry.h"
#include "crdt/clock/hlc.h"
#include "crdt/clock/local_clock_seed_source.h"
#include "crdt/document/crdt_document.h"
#include "data/services/zavro_db/column_slot.h"
#include "data/services/zavro_db/dao/crdt_change_log_dao.h"
#include "data/services/zavro_db/dao/crdt_document_row_dao.h"
#include "data/services/zavro_db/dao/crdt_records.h"
#include "data/services/zavro_db/table_description.h"
#include "data/services/zavro_db/zavro_db.h"

#include <QCoro/QCoroTask>

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace zavro {

/// Access to the CRDT tables. Every operation runs on the executor it is given: the database, or
/// the caller's open transaction, so that it joins the caller's unit of work. The work is done by
/// its parts: the document rows (`CrdtDocumentRowDao`) and their statements and live-query keys
/// (`CrdtDocumentStatements`), the change log and local clock (`CrdtChangeLogDao`), the ingress
/// batches (`CrdtIngressBatchWriter`) and the removal of replica state (`CrdtReplicaEraser`);
/// each member says which part's contract it keeps.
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

    /// As `CrdtChangeLogDao::changeLogCompanion`.
    static ColumnValues changeLogCompanion(const ChangeEntry &change,
                                           const std::optional<std::string> &orgId);
    /// As `CrdtDocumentRowDao::documentRow`: a document past the reader's limits is refused.
    static Result<DocumentRowBundle>
    documentRow(const CrdtDocument &document,
                const std::optional<std::string> &orgId = std::nullopt,
                std::optional<std::string> canonicalState = std::nullopt);
    static Result<CrdtDocument> decodeDocument(const DbDocument &row);

    // The synchronous parts of a local write, for work that runs on the database thread (inside
    // one job of `DbExecutor::run`); the batches are run by the caller (`DbBatch::execute`).

    static Result<std::optional<DbDocument>> documentRowOf(DbConnection &connection,
                                                           const std::string &id);
    static Result<std::map<std::string, std::optional<std::string>>>
    orgIdsOf(DbConnection &connection, const std::vector<std::string> &documentIds);
    static Result<std::int64_t> changeLogRowCount(DbConnection &connection,
                                                  const std::string &documentId);
    /// As `CrdtDocumentStatements::addDocumentRow`.
    static void addDocumentRow(DbBatch &batch, const DocumentRowBundle &bundle,
                               const DbDocument *stored = nullptr);
    static std::vector<std::string_view> unchangedIndexedColumns(const DocumentRowBundle &row,
                                                                 const DbDocument &stored);
    static TableSet documentWriteKeys(const DocumentRowBundle &bundle, const DbDocument *stored);
    /// As `CrdtChangeLogDao::addLocalChanges`.
    static TableSet addLocalChanges(DbBatch &batch, const std::vector<ChangeEntry> &changes,
                                    const std::optional<std::string> &orgId);
    static void addOrgReassignment(DbBatch &batch, const std::string &documentId,
                                   const std::optional<std::string> &orgId);

    /// As the reads of `CrdtDocumentRowDao`.
    QCoro::Task<Result<std::optional<DbDocument>>> getDocument(DbExecutor &ex, std::string id);
    QCoro::Task<Result<std::vector<DbDocument>>> getDocumentsByIds(DbExecutor &ex,
                                                                   std::vector<std::string> ids);
    QCoro::Task<Result<std::vector<DbDocument>>>
    getDocumentStatesByIds(DbExecutor &ex, std::vector<std::string> ids);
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

    /// As `CrdtDocumentRowDao::upsertDocument`.
    QCoro::Task<Result<void>> upsertDocument(DbExecutor &ex, DocumentRowBundle bundle);
    QCoro::Task<Result<void>> upsertDocument(DbExecutor &ex, DocumentRowBundle bundle,
                                             const DbDocument *stored);
    /// As the writes of `CrdtChangeLogDao`.
    QCoro::Task<Result<void>> appendChange(DbExecutor &ex, ChangeEntry change,
                                           std::optional<std::string> orgId,
                                           bool persistLocalClock = false);
    QCoro::Task<Result<void>> appendLocalChanges(DbExecutor &ex, std::vector<ChangeEntry> changes,
                                                 std::optional<std::string> orgId);
    QCoro::Task<Result<void>> advanceLocalClock(DbExecutor &ex, Hlc hlc);
    QCoro::Task<Result<std::optional<Hlc>>> loadLocalClockSeed(std::string nodeId) override;
    QCoro::Task<Result<void>> reassignDocumentOrg(DbExecutor &ex, std::string documentId,
                                                  std::optional<std::string> orgId);

    /// As `CrdtIngressBatchWriter`.
    QCoro::Task<Result<void>> writeIngressBatch(DbExecutor &ex, std::vector<QueuedChange> changes,
                                                std::vector<DocumentRowBundle> rows,
                                                std::vector<ResolvedSyncHole> holes = {},
                                                KnownPlacements known = {});
    static std::optional<PreparedIngressBatch>
    prepareIngressBatch(const std::vector<QueuedChange> &changes,
                        std::vector<DocumentRowBundle> &rows,
                        const std::vector<ResolvedSyncHole> &holes, const KnownPlacements &known);
    QCoro::Task<Result<void>> writePreparedIngressBatch(DbExecutor &ex,
                                                        PreparedIngressBatch prepared);
    static DocumentPlacement placementOf(const DocumentRowBundle &row);

    /// As the reads of `CrdtChangeLogDao`.
    QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
    getChangesSince(DbExecutor &ex, std::map<std::string, Hlc> versionVector,
                    std::optional<std::string> orgId);
    QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
    getChangesByKeys(DbExecutor &ex, std::vector<std::string> keys);
    QCoro::Task<Result<std::map<std::string, std::optional<std::string>>>>
    getOrgIdsForDocuments(DbExecutor &ex, std::vector<std::string> documentIds);
    QCoro::Task<Result<std::vector<DbChangeLogEntry>>>
    localChangesBeyondSnapshot(DbExecutor &ex, std::optional<Hlc> frontier, std::string nodeId,
                               std::string orgId);
    QCoro::Task<Result<std::vector<DbChangeLogEntry>>> rebuildChanges(DbExecutor &ex,
                                                                      std::string documentId);
    static Result<std::vector<DbChangeLogEntry>> rebuildChangesOf(DbConnection &connection,
                                                                  const std::string &documentId);

    /// As `CrdtReplicaEraser`: opens no transaction of its own.
    QCoro::Task<Result<void>> clearReplicaForOrg(DbExecutor &ex, std::string orgId);
    /// As `CrdtReplicaEraser`: in one transaction.
    QCoro::Task<Result<void>> wipeAll(DbExecutor &ex);

    /// As `CrdtDocumentStatements`.
    static std::string documentIdKey(std::string_view id);
    static std::string documentTypeKey(std::string_view type);
    static std::string documentTypeEntityKey(std::string_view type, std::string_view entityId);
    static std::string documentParentKey(std::string_view parentId);
    static std::string documentUpsertSql(const ColumnValues &values,
                                         const std::vector<std::string_view> &unchanged = {},
                                         const std::vector<std::string_view> &keptWhenSet = {});
    static std::string documentUpdateSql(const ColumnValues &values,
                                         const std::vector<std::string_view> &unchanged,
                                         const std::vector<std::string_view> &keptWhenSet);

    /// Statements run by `getDocumentsByIds`, for callers that check the batching.
    std::int64_t documentReadStatements() const { return m_documents.documentReadStatements(); }

private:
    ZavroDb &m_db;
    CrdtDocumentRowDao m_documents{m_db};
    CrdtChangeLogDao m_changeLog{m_db};
};

} // namespace zavro
