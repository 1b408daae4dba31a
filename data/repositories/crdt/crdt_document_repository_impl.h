#pragma once

#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/services/zavro_db/dao/crdt_dao.h"

#include "core/log/zavro_logger.h"

namespace zavro {

class CrdtDocumentRepositoryImpl : public CrdtDocumentRepository
{
public:
    explicit CrdtDocumentRepositoryImpl(CrdtDao &dao);

    void setLocalChangeHandlers(DispatchHook dispatch, PersistHook persist) override;
    QCoro::Task<Result<void>> upsertDocument(CrdtDocument document) override;
    QCoro::Task<Result<void>> upsertDocument(IngressContext &ingress,
                                             CrdtDocument document) override;
    QCoro::Task<Result<void>> appendLocalChange(LocalWriteContext &context, ChangeEntry change,
                                                std::optional<std::string> orgId) override;
    QCoro::Task<Result<void>> reassignDocumentOrg(std::string documentId,
                                                  std::optional<std::string> orgId) override;

    QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(std::string id) override;
    QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(IngressContext &ingress,
                                                                 std::string id) override;
    QCoro::Task<Result<std::vector<CrdtDocument>>> getAllDocuments() override;
    Stream<std::optional<CrdtDocument>> watchDocument(std::string id) override;
    Stream<std::vector<CrdtDocument>> watchDocumentsByType(std::string type,
                                                           std::optional<std::string> entityId,
                                                           bool includeDeleted) override;
    Stream<std::vector<CrdtDocument>>
    watchDocumentsByParent(std::string parentId, std::optional<std::string> parentMap) override;

    QCoro::Task<Result<void>> runIngressChunk(IngressBody body,
                                              std::vector<std::string> documentIds) override;
    QCoro::Task<Result<void>> runIngressGroup(IngressContext &ingress, IngressBody body,
                                              int changes) override;
    QCoro::Task<Result<void>> runInTransaction(IngressContext *ingress, IngressBody body) override;
    QCoro::Task<Result<CrdtDocument>>
    mergeDocumentAndAppendChange(IngressContext &ingress, CrdtDocument document, ChangeEntry change,
                                 std::optional<std::string> orgId) override;
    QCoro::Task<Result<void>> applyChangeAndAppend(IngressContext &ingress, ChangeEntry change,
                                                   std::optional<std::string> orgId) override;

    QCoro::Task<Result<std::vector<ChangeEntry>>>
    getChangesSince(std::map<std::string, Hlc> versionVector,
                    std::optional<std::string> orgId) override;
    QCoro::Task<Result<std::vector<ChangeEntry>>>
    getChangesByKeys(std::vector<std::string> keys) override;
    QCoro::Task<Result<std::map<std::string, std::optional<std::string>>>>
    getOrgIdsForDocuments(std::vector<std::string> documentIds) override;

    /// The changes a merge made, compared with the stored document.
    static std::vector<ChangeEntry> computeLocalChanges(const CrdtDocument &merged,
                                                        const CrdtDocument *stored);
    static Result<ChangeEntry> rowToChangeEntry(const DbChangeLogEntry &row,
                                                const DbDocument *document);
    /// Local writes between their start and their end (the ingress waits for zero).
    int localWritesInFlight() const { return m_localWritesInFlight; }

private:
    QCoro::Task<Result<void>> writeLocal(DbExecutor &executor, IngressWriteBuffer *buffer,
                                         CrdtDocument document);
    bool isActive(const IngressWriteBuffer *buffer) const;
    QCoro::Task<Result<void>> writeOut(DbExecutor &executor, IngressWriteBuffer &buffer);
    QCoro::Task<Result<std::vector<ChangeEntry>>> toChanges(std::vector<DbChangeLogEntry> rows);
    IngressWriteBuffer::Loader loaderFor(DbExecutor &executor, std::string id);

    CrdtDao &m_dao;
    DispatchHook m_dispatch;
    PersistHook m_persist;
    int m_localWritesInFlight = 0;
    ZavroLogger m_log{"CrdtDocumentRepository"};
};

} // namespace zavro
