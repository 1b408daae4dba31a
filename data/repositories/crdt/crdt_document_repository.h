#pragma once

#include "core/result/result.h"
#include "core/stream/stream.h"
#include "crdt/changes/change_entry.h"
#include "crdt/clock/hlc.h"
#include "crdt/document/crdt_document.h"
#include "data/repositories/crdt/ingress_write_buffer.h"
#include "domain/crdt/document_repository.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class CrdtDocumentRepository;
class DbExecutor;

/// The open write transaction of one local write, handed to the persist hook for each change.
struct LocalWriteContext
{
    CrdtDocumentRepository &repository;
    DbExecutor &transaction;
};

/// One committed local write, handed to the dispatch hook with its changes.
struct CommittedLocalWrite
{
    std::string documentId;
    std::string documentType;
};

/// Runs inside the write transaction, once per change, and appends it (`appendLocalChange`).
using PersistHook =
    std::function<QCoro::Task<Result<void>>(LocalWriteContext &context, ChangeEntry change)>;
/// Runs after the commit with every change of the write.
using DispatchHook = std::function<QCoro::Task<Result<void>>(const CommittedLocalWrite &write,
                                                             std::vector<ChangeEntry> changes)>;
using IngressBody = std::function<QCoro::Task<Result<void>>(IngressContext &context)>;

/// The one gateway to shared documents: local writes, reads, live queries, and the transactional
/// chunks through which remote changes are applied.
class CrdtDocumentRepository : public DocumentRepository
{
public:
    ~CrdtDocumentRepository() override = default;
    using DocumentRepository::getDocument;
    using DocumentRepository::upsertDocument;

    virtual void setLocalChangeHandlers(DispatchHook dispatch, PersistHook persist) = 0;
    /// A local write on behalf of an ingress chunk: runs in the chunk's transaction after writing
    /// out its buffer.
    virtual QCoro::Task<Result<void>> upsertDocument(IngressContext &ingress,
                                                     CrdtDocument document) = 0;
    virtual QCoro::Task<Result<void>> appendLocalChange(LocalWriteContext &context,
                                                        ChangeEntry change,
                                                        std::optional<std::string> orgId) = 0;
    virtual QCoro::Task<Result<void>> reassignDocumentOrg(std::string documentId,
                                                          std::optional<std::string> orgId) = 0;

    virtual QCoro::Task<Result<std::optional<CrdtDocument>>> getDocument(IngressContext &ingress,
                                                                         std::string id) = 0;
    virtual QCoro::Task<Result<std::vector<CrdtDocument>>> getAllDocuments() = 0;

    virtual QCoro::Task<Result<void>> runIngressChunk(IngressBody body,
                                                      std::vector<std::string> documentIds) = 0;
    virtual QCoro::Task<Result<void>> runIngressGroup(IngressContext &ingress, IngressBody body,
                                                      int changes) = 0;
    /// `ingress` null: a plain (outermost) transaction on the database.
    virtual QCoro::Task<Result<void>> runInTransaction(IngressContext *ingress,
                                                       IngressBody body) = 0;
    virtual QCoro::Task<Result<CrdtDocument>>
    mergeDocumentAndAppendChange(IngressContext &ingress, CrdtDocument document, ChangeEntry change,
                                 std::optional<std::string> orgId) = 0;
    /// Applies one change to the document as the chunk holds it, in place, and queues the change.
    virtual QCoro::Task<Result<void>> applyChangeAndAppend(IngressContext &ingress,
                                                           ChangeEntry change,
                                                           std::optional<std::string> orgId) = 0;

    virtual QCoro::Task<Result<std::vector<ChangeEntry>>>
    getChangesSince(std::map<std::string, Hlc> versionVector,
                    std::optional<std::string> orgId = std::nullopt) = 0;
    virtual QCoro::Task<Result<std::vector<ChangeEntry>>>
    getChangesByKeys(std::vector<std::string> keys) = 0;
    virtual QCoro::Task<Result<std::map<std::string, std::optional<std::string>>>>
    getOrgIdsForDocuments(std::vector<std::string> documentIds) = 0;
};

/// The change key: HLC text, one NUL, document id.
std::string changeKeyOf(const ChangeEntry &change);

} // namespace zavro
