#pragma once

#include "data/repositories/crdt/crdt_change_reader.h"
#include "data/repositories/crdt/crdt_document_reader.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/crdt/crdt_ingress_runner.h"
#include "data/repositories/crdt/crdt_local_writer.h"
#include "data/repositories/crdt/shared_document_queries.h"
#include "data/repositories/crdt/snapshot_baseline_installer.h"
#include "data/repositories/crdt/store_lifetime.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/crdt_quarantine_dao.h"
#include "data/services/zavro_db/dao/crdt_snapshot_dao.h"

namespace zavro {

class LocalWriteGate;

/// The document store over the CRDT tables. The work is done by its parts: the local writes
/// (`CrdtLocalWriter`), the reads and live queries (`CrdtDocumentReader`), the ingress and its
/// buffers (`CrdtIngressRunner`), the change log as change entries (`CrdtChangeReader`) and the
/// snapshot baselines (`SnapshotBaselineInstaller`); the quarantine and the wipe are its own.
/// Every part ends with the store, and a coroutine of one that waited past the store's end
/// answers `StoreLifetime::closed()`.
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

    /// As `CrdtChangeReader::pendingChangeEntry`.
    static Result<ChangeEntry> pendingChangeEntry(const DbChangeLogEntry &row,
                                                  const CrdtDocument *document);
    /// As `CrdtChangeReader::rowToChangeEntry`.
    static Result<ChangeEntry> rowToChangeEntry(const DbChangeLogEntry &row,
                                                const DbDocument *document);
    /// Local writes between their start and their end (the ingress waits for zero).
    int localWritesInFlight() const { return m_writer.localWritesInFlight(); }
    /// The shared runs behind the live queries.
    const SharedDocumentQueries &liveQueries() const { return m_reader.liveQueries(); }

private:
    CrdtDao &m_dao;
    CrdtQuarantineDao m_quarantine{m_dao};
    CrdtSnapshotDao m_snapshots{m_dao};
    // The parts hold the lifetime by reference and take its token only when they run: it is
    // declared last so that it ends first, before any part.
    CrdtDocumentReader m_reader{m_dao, m_lifetime};
    CrdtIngressRunner m_ingress{this, m_dao, m_reader, m_lifetime};
    CrdtLocalWriter m_writer;
    CrdtChangeReader m_changes{m_dao, m_quarantine, m_ingress, m_lifetime};
    SnapshotBaselineInstaller m_baselines{m_dao, m_snapshots, m_reader, m_ingress, m_changes};
    StoreLifetime m_lifetime;
};

} // namespace zavro
