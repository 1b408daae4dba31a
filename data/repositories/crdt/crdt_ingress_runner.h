#pragma once

#include "data/repositories/crdt/crdt_document_reader.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/crdt/ingress_write_buffer.h"
#include "data/repositories/crdt/store_lifetime.h"
#include "data/services/zavro_db/dao/crdt_dao.h"

#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// Runs the ingress: chunks in a transaction of their own, groups in a savepoint of the chunk's,
/// and the reads and writes of the changes they apply. A chunk buffers its documents, changes and
/// filled sync holes in an `IngressWriteBuffer` of this store and writes them out in one batch at
/// its end, or before anything that reads the tables behind the buffer; a group that fails
/// restores the buffer as it found it. Without an active buffer every write goes straight to the
/// executor. A chunk that waited answers `StoreLifetime::closed()` when the store ended
/// meanwhile. Main thread only.
class CrdtIngressRunner
{
public:
    /// `owner` is the store whose buffers this runner counts as its own.
    CrdtIngressRunner(const CrdtDocumentRepository *owner, CrdtDao &dao, CrdtDocumentReader &reader,
                      const StoreLifetime &lifetime)
        : m_owner(owner), m_dao(dao), m_reader(reader), m_lifetime(lifetime)
    {}

    /// Whether `buffer` is an open buffer of this store.
    bool isActive(const IngressWriteBuffer *buffer) const;
    /// Writes out what the buffer holds; its prepared write-out goes first.
    QCoro::Task<Result<void>> writeOut(DbExecutor &executor, IngressWriteBuffer &buffer);
    /// The same when the context's buffer is active and holds writes.
    QCoro::Task<Result<void>> writeOutIfActive(IngressContext &ingress);

    QCoro::Task<Result<void>> runIngressChunk(IngressBody body,
                                              std::vector<std::string> documentIds,
                                              IngressChunkOverlap overlap);
    QCoro::Task<Result<void>> runIngressGroup(IngressContext &ingress, IngressBody body,
                                              int changes);
    QCoro::Task<Result<void>> runInTransaction(IngressContext *ingress, IngressBody body);

    /// Read through the buffer when it is active, else from the executor, recovering a state
    /// that does not decode.
    QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(IngressContext &ingress,
                                                                 std::string id);
    QCoro::Task<Result<std::optional<DocumentIdentity>>>
    getDocumentIdentity(IngressContext &ingress, std::string id);
    /// Every stored document that decodes, after the buffer's writes.
    QCoro::Task<Result<std::vector<CrdtDocument>>> getAllDocuments(IngressContext &ingress);

    QCoro::Task<Result<CrdtDocument>>
    mergeDocumentAndAppendChange(IngressContext &ingress, CrdtDocument document, ChangeEntry change,
                                 std::optional<std::string> orgId);
    QCoro::Task<Result<void>> applyChangeAndAppend(IngressContext &ingress, ChangeEntry change,
                                                   std::optional<std::string> orgId);
    QCoro::Task<Result<bool>> applyChangeToStored(IngressContext &ingress, ChangeEntry change,
                                                  std::optional<std::string> orgId,
                                                  CrdtDocumentRepository::IdentityCheck check);

    QCoro::Task<Result<std::vector<SyncHoleState>>> recordSyncHoles(IngressContext &ingress,
                                                                    std::vector<SyncHole> holes,
                                                                    std::string orgScope,
                                                                    std::string remotePeerId);
    QCoro::Task<Result<void>> resolveSyncHoles(IngressContext &ingress, std::vector<SyncHole> holes,
                                               std::string orgScope, std::string remotePeerId);
    QCoro::Task<Result<bool>> mayHaveSyncHoles(IngressContext &ingress, std::string remotePeerId);

private:
    const CrdtDocumentRepository *m_owner;
    CrdtDao &m_dao;
    CrdtDocumentReader &m_reader;
    const StoreLifetime &m_lifetime;
};

} // namespace zavro
