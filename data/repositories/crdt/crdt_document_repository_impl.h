#pragma once

#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/crdt/shared_document_queries.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/crdt_quarantine_dao.h"
#include "data/services/zavro_db/dao/crdt_snapshot_dao.h"

#include "core/log/zavro_logger.h"

namespace zavro {

class LocalWriteGate;

class CrdtDocumentRepositoryImpl : public CrdtDocumentRepository
{
public:
    /// `gate` (when given) counts every local write in flight, for the ingress to wait on.
    explicit CrdtDocumentRepositoryImpl(CrdtDao &dao, LocalWriteGate *gate = nullptr);

    void setLocalChangeHandlers(DispatchHook dispatch, PersistHook persist) override;
    DbExecutor &database() override { return m_dao.db(); }
    QCoro::Task<Result<void>> upsertDocument(CrdtDocument document) override;
    QCoro::Task<Result<void>> upsertDocument(IngressContext &ingress,
                                             CrdtDocument document) override;
    QCoro::Task<Result<void>> editDocument(std::string id, DocumentEdit edit) override;
    QCoro::Task<Result<void>> reassignDocumentOrg(std::string documentId,
                                                  std::optional<std::string> orgId) override;
    QCoro::Task<Result<void>> readDocuments(DocumentReadJob job) override;

    QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(std::string id) override;
    QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(IngressContext &ingress,
                                                                 std::string id) override;
    QCoro::Task<Result<std::map<std::string, CrdtDocument>>>
    getDocuments(std::vector<std::string> ids) override;
    QCoro::Task<Result<std::optional<DocumentIdentity>>>
    getDocumentIdentity(IngressContext &ingress, std::string id) override;
    QCoro::Task<Result<std::vector<CrdtDocument>>> getAllDocuments() override;
    Stream<std::optional<CrdtDocument>> watchDocument(std::string id) override;
    Stream<std::vector<CrdtDocument>> watchDocumentsByType(std::string type,
                                                           std::optional<std::string> entityId,
                                                           bool includeDeleted) override;
    Stream<std::vector<CrdtDocument>>
    watchDocumentsByParent(std::string parentId, std::optional<std::string> parentMap) override;

    QCoro::Task<Result<void>> runIngressChunk(IngressBody body,
                                              std::vector<std::string> documentIds,
                                              IngressChunkOverlap overlap = {}) override;
    QCoro::Task<Result<void>> runIngressGroup(IngressContext &ingress, IngressBody body,
                                              int changes) override;
    QCoro::Task<Result<void>> runInTransaction(IngressContext *ingress, IngressBody body) override;
    QCoro::Task<Result<CrdtDocument>>
    mergeDocumentAndAppendChange(IngressContext &ingress, CrdtDocument document, ChangeEntry change,
                                 std::optional<std::string> orgId) override;
    QCoro::Task<Result<void>> applyChangeAndAppend(IngressContext &ingress, ChangeEntry change,
                                                   std::optional<std::string> orgId) override;
    QCoro::Task<Result<bool>> applyChangeToStored(IngressContext &ingress, ChangeEntry change,
                                                  std::optional<std::string> orgId,
                                                  IdentityCheck check) override;

    /// The interface's default for `orgId` is not declared here: call through
    /// `CrdtDocumentRepository &` or pass `std::nullopt`.
    QCoro::Task<Result<std::vector<ChangeEntry>>>
    getChangesSince(std::map<std::string, Hlc> versionVector,
                    std::optional<std::string> orgId) override;
    QCoro::Task<Result<std::vector<ChangeEntry>>>
    getChangesByKeys(std::vector<std::string> keys) override;
    QCoro::Task<Result<std::map<std::string, std::optional<std::string>>>>
    getOrgIdsForDocuments(std::vector<std::string> documentIds) override;
    QCoro::Task<Result<std::vector<CrdtDocument>>>
    getAllDocuments(IngressContext &ingress) override;
    QCoro::Task<Result<std::vector<ChangeEntry>>>
    getChangesSince(IngressContext &ingress, std::map<std::string, Hlc> versionVector,
                    std::optional<std::string> orgId) override;

    QCoro::Task<Result<void>> markChangesQuarantined(std::vector<std::string> keys) override;
    QCoro::Task<Result<void>> markChangesQuarantined(IngressContext &ingress,
                                                     std::vector<std::string> keys) override;
    QCoro::Task<Result<void>> insertIngressQuarantinedChange(
        IngressContext &ingress, std::string documentId, std::string documentType, std::string hlc,
        std::string nodeId, std::string operation, std::optional<std::string> orgId) override;
    QCoro::Task<Result<std::vector<std::string>>> getQuarantinedKeys() override;
    QCoro::Task<Result<RejectedDiscard>> discardRejectedOwnDocument(std::string documentId,
                                                                    std::string nodeId) override;

    QCoro::Task<Result<std::vector<SyncHoleState>>>
    recordSyncHoles(IngressContext &ingress, std::vector<SyncHole> holes, std::string orgScope,
                    std::string remotePeerId) override;
    QCoro::Task<Result<void>> resolveSyncHoles(IngressContext &ingress, std::vector<SyncHole> holes,
                                               std::string orgScope,
                                               std::string remotePeerId) override;
    QCoro::Task<Result<bool>> mayHaveSyncHoles(IngressContext &ingress,
                                               std::string remotePeerId) override;

    QCoro::Task<Result<std::int64_t>>
    installSnapshotBaseline(std::string serverHash, VersionVector frontier, std::string localNodeId,
                            std::string orgId, std::int64_t sourceGeneration,
                            nlohmann::ordered_json documentEntries) override;
    QCoro::Task<Result<std::int64_t>> snapshotGenerationForOrg(std::string orgId) override;
    QCoro::Task<Result<void>> wipeLocalState() override;
    QCoro::Task<Result<void>> wipeLocalState(IngressContext &ingress) override;

    /// A logged own change as a change entry: identity and placement from the stored document's
    /// metadata when there is one, else from the change alone.
    static Result<ChangeEntry> pendingChangeEntry(const DbChangeLogEntry &row,
                                                  const CrdtDocument *document);

    static Result<ChangeEntry> rowToChangeEntry(const DbChangeLogEntry &row,
                                                const DbDocument *document);
    /// Local writes between their start and their end (the ingress waits for zero).
    int localWritesInFlight() const { return m_localWritesInFlight; }
    /// The shared runs behind the live queries.
    const SharedDocumentQueries &liveQueries() const { return m_liveQueries; }

private:
    QCoro::Task<Result<void>> writeLocal(DbExecutor &executor, IngressWriteBuffer *buffer,
                                         std::string id, DocumentEdit edit);
    bool isActive(const IngressWriteBuffer *buffer) const;
    QCoro::Task<Result<void>> writeOut(DbExecutor &executor, IngressWriteBuffer &buffer);
    QCoro::Task<Result<std::vector<ChangeEntry>>> toChanges(DbExecutor &executor,
                                                            std::vector<DbChangeLogEntry> rows);
    /// The rows as `toChange` makes them, in their order. A row it fails on (an older release
    /// stored it past today's limits) is logged, quoting none of it, left out and marked
    /// quarantined on the executor; a failed mark is logged, the row left out all the same.
    QCoro::Task<Result<std::vector<ChangeEntry>>>
    readableChanges(DbExecutor &executor, std::vector<DbChangeLogEntry> rows,
                    std::function<Result<ChangeEntry>(const DbChangeLogEntry &)> toChange);
    QCoro::Task<Result<void>> writeOutIfActive(IngressContext &ingress);
    QCoro::Task<Result<std::vector<ChangeEntry>>>
    localChangesBeyondSnapshot(DbExecutor &executor, std::optional<Hlc> frontier,
                               std::string localNodeId, std::string orgId);
    QCoro::Task<Result<void>> replayLocalChange(DbExecutor &executor, ChangeEntry change,
                                                std::string orgId);
    IngressWriteBuffer::Loader loaderFor(DbExecutor &executor, std::string id);
    /// The document an ingress write works from when its stored state failed to decode with
    /// `unreadable`: recovered on the executor as a local write recovers it (see
    /// `recoverUnreadableState`), which is logged; none when the write starts from nothing.
    QCoro::Task<Result<std::optional<CrdtDocument>>>
    recoverUnreadable(DbExecutor &executor, std::string id, Failure unreadable);
    /// The stored document, none when absent. A state that does not decode fails the read, or
    /// with `recover` (for the ingress, which writes what it reads) is recovered.
    QCoro::Task<Result<std::optional<CrdtDocument>>> readStored(DbExecutor &executor,
                                                                std::string id, bool recover);
    /// What a coroutine of the store answers when the store went away while it waited.
    static Failure storeClosed();

    CrdtDao &m_dao;
    LocalWriteGate *m_gate = nullptr;
    CrdtQuarantineDao m_quarantine{m_dao};
    CrdtSnapshotDao m_snapshots{m_dao};
    DispatchHook m_dispatch;
    PersistHook m_persist;
    int m_localWritesInFlight = 0;
    SharedDocumentQueries m_liveQueries;
    ZavroLogger m_log{"CrdtDocumentRepository"};
    // Expires with the store. A chunk or a quarantine write can wait in the database's queue
    // past the store's end (the App quitting, or signing out, during an ingress): each looks at
    // this after every wait before it touches the store again.
    std::shared_ptr<const bool> m_alive = std::make_shared<const bool>(true);
};

} // namespace zavro
