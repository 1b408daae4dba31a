/*
 * Joins the parts behind the document store into one object and decides which of them serves a
 * call. Calls with an ingress context hand it on or first write out its buffer, so that they see
 * or follow the chunk's queued writes. Calls without one work on the database itself, some through
 * a context with a null buffer. Marking, quarantining and wiping depend on order: the buffer goes
 * out first, then the statement runs on the context's executor. Discarding rejected changes keeps
 * the removal and the rebuild in one transaction.
 */
#include "data/repositories/crdt/crdt_document_repository_impl.h"

#include "data/services/zavro_db/dao/crdt_document_rebuild.h"

#include <utility>

namespace zavro {

// The writer is given the ingress object because a local write made on behalf of a chunk has to
// work with that chunk's buffer; it must be the same m_ingress that the methods below use.
CrdtDocumentRepositoryImpl::CrdtDocumentRepositoryImpl(CrdtDao &dao, LocalWriteGate *gate)
    : m_dao(dao), m_writer(dao, gate, m_ingress)
{}

void CrdtDocumentRepositoryImpl::setLocalChangeHandlers(DispatchHook dispatch, PersistHook persist)
{
    m_writer.setLocalChangeHandlers(std::move(dispatch), std::move(persist));
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::upsertDocument(CrdtDocument document)
{
    // Returns the writer's task as it is: this method is no coroutine and has no frame, so
    // whatever the task needs must be moved into the call.
    return m_writer.upsertDocument(std::move(document));
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::upsertDocument(IngressContext &ingress,
                                                                     CrdtDocument document)
{
    return m_writer.upsertDocument(ingress, std::move(document));
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::editDocument(std::string id,
                                                                   DocumentEdit edit)
{
    return m_writer.editDocument(std::move(id), std::move(edit));
}

QCoro::Task<Result<void>>
CrdtDocumentRepositoryImpl::reassignDocumentOrg(std::string documentId,
                                                std::optional<std::string> orgId)
{
    co_return co_await m_dao.reassignDocumentOrg(m_dao.db(), std::move(documentId),
                                                 std::move(orgId));
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::readDocuments(DocumentReadJob job)
{
    return m_reader.readDocuments(std::move(job));
}

QCoro::Task<Result<std::optional<CrdtDocument>>>
CrdtDocumentRepositoryImpl::getDocument(std::string id)
{
    // Reads the stored row, which lacks what a chunk has queued in its buffer until that is
    // written out. The overload below asks the ingress part for that reason.
    return m_reader.getDocument(std::move(id));
}

QCoro::Task<Result<std::optional<CrdtDocument>>>
CrdtDocumentRepositoryImpl::getDocument(IngressContext &ingress, std::string id)
{
    return m_ingress.getDocument(ingress, std::move(id));
}

QCoro::Task<Result<std::map<std::string, CrdtDocument>>>
CrdtDocumentRepositoryImpl::getDocuments(std::vector<std::string> ids)
{
    return m_reader.getDocuments(std::move(ids));
}

QCoro::Task<Result<std::optional<DocumentIdentity>>>
CrdtDocumentRepositoryImpl::getDocumentIdentity(IngressContext &ingress, std::string id)
{
    return m_ingress.getDocumentIdentity(ingress, std::move(id));
}

QCoro::Task<Result<std::vector<CrdtDocument>>> CrdtDocumentRepositoryImpl::getAllDocuments()
{
    // A context with the database as executor and no buffer. This method has to be a coroutine:
    // `direct` lives in its frame and is passed by reference, so returning the inner task without
    // awaiting it would leave that task with a dangling context.
    IngressContext direct{&m_dao.db(), nullptr};
    co_return co_await m_ingress.getAllDocuments(direct);
}

Stream<std::optional<CrdtDocument>> CrdtDocumentRepositoryImpl::watchDocument(std::string id)
{
    return m_reader.watchDocument(std::move(id));
}

Stream<std::vector<CrdtDocument>> CrdtDocumentRepositoryImpl::watchDocumentsByType(
    std::string type, std::optional<std::string> entityId, bool includeDeleted)
{
    return m_reader.watchDocumentsByType(std::move(type), std::move(entityId), includeDeleted);
}

Stream<std::vector<CrdtDocument>>
CrdtDocumentRepositoryImpl::watchDocumentsByParent(std::string parentId,
                                                   std::optional<std::string> parentMap)
{
    return m_reader.watchDocumentsByParent(std::move(parentId), std::move(parentMap));
}

QCoro::Task<Result<void>>
CrdtDocumentRepositoryImpl::runIngressChunk(IngressBody body, std::vector<std::string> documentIds,
                                            IngressChunkOverlap overlap)
{
    return m_ingress.runIngressChunk(std::move(body), std::move(documentIds), std::move(overlap));
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::runIngressGroup(IngressContext &ingress,
                                                                      IngressBody body, int changes)
{
    return m_ingress.runIngressGroup(ingress, std::move(body), changes);
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::runInTransaction(IngressContext *ingress,
                                                                       IngressBody body)
{
    // A null `ingress` is handed on as it is; telling a nested from an outermost transaction is
    // left to the ingress part.
    return m_ingress.runInTransaction(ingress, std::move(body));
}

QCoro::Task<Result<CrdtDocument>>
CrdtDocumentRepositoryImpl::mergeDocumentAndAppendChange(IngressContext &ingress,
                                                         CrdtDocument document, ChangeEntry change,
                                                         std::optional<std::string> orgId)
{
    return m_ingress.mergeDocumentAndAppendChange(ingress, std::move(document), std::move(change),
                                                  std::move(orgId));
}

QCoro::Task<Result<void>>
CrdtDocumentRepositoryImpl::applyChangeAndAppend(IngressContext &ingress, ChangeEntry change,
                                                 std::optional<std::string> orgId)
{
    return m_ingress.applyChangeAndAppend(ingress, std::move(change), std::move(orgId));
}

QCoro::Task<Result<bool>>
CrdtDocumentRepositoryImpl::applyChangeToStored(IngressContext &ingress, ChangeEntry change,
                                                std::optional<std::string> orgId,
                                                IdentityCheck check)
{
    return m_ingress.applyChangeToStored(ingress, std::move(change), std::move(orgId),
                                         std::move(check));
}

Result<ChangeEntry> CrdtDocumentRepositoryImpl::rowToChangeEntry(const DbChangeLogEntry &row,
                                                                 const DbDocument *document)
{
    // Needs no repository state: this is a static call on the reader class, with the document
    // pointer passed on as it came, null included.
    return CrdtChangeReader::rowToChangeEntry(row, document);
}

Result<ChangeEntry> CrdtDocumentRepositoryImpl::pendingChangeEntry(const DbChangeLogEntry &row,
                                                                   const CrdtDocument *document)
{
    return CrdtChangeReader::pendingChangeEntry(row, document);
}

QCoro::Task<Result<std::vector<ChangeEntry>>>
CrdtDocumentRepositoryImpl::getChangesSince(std::map<std::string, Hlc> versionVector,
                                            std::optional<std::string> orgId)
{
    // Reads the log as stored. Inside a chunk the overload with a context is the one to call, as
    // changes still queued in the buffer are not yet in the log.
    return m_changes.getChangesSince(std::move(versionVector), std::move(orgId));
}

QCoro::Task<Result<std::vector<ChangeEntry>>>
CrdtDocumentRepositoryImpl::getChangesByKeys(std::vector<std::string> keys)
{
    return m_changes.getChangesByKeys(std::move(keys));
}

QCoro::Task<Result<std::map<std::string, std::optional<std::string>>>>
CrdtDocumentRepositoryImpl::getOrgIdsForDocuments(std::vector<std::string> documentIds)
{
    return m_changes.getOrgIdsForDocuments(std::move(documentIds));
}

QCoro::Task<Result<std::vector<CrdtDocument>>>
CrdtDocumentRepositoryImpl::getAllDocuments(IngressContext &ingress)
{
    return m_ingress.getAllDocuments(ingress);
}

QCoro::Task<Result<std::vector<ChangeEntry>>>
CrdtDocumentRepositoryImpl::getChangesSince(IngressContext &ingress,
                                            std::map<std::string, Hlc> versionVector,
                                            std::optional<std::string> orgId)
{
    return m_changes.getChangesSince(ingress, std::move(versionVector), std::move(orgId));
}

QCoro::Task<Result<void>>
CrdtDocumentRepositoryImpl::markChangesQuarantined(std::vector<std::string> keys)
{
    IngressContext direct{&m_dao.db(), nullptr};
    co_return co_await markChangesQuarantined(direct, std::move(keys));
}

QCoro::Task<Result<void>>
CrdtDocumentRepositoryImpl::markChangesQuarantined(IngressContext &ingress,
                                                   std::vector<std::string> keys)
{
    std::weak_ptr<const bool> alive = m_lifetime.token();
    // Changes queued by the chunk become rows here; marking by key before that would find nothing
    // for them. A failed write-out ends the call with no key marked.
    auto written = co_await m_ingress.writeOutIfActive(ingress);
    if (!written)
        co_return written;
    // m_quarantine is a member, so the store must still live at this point. The context is held by
    // reference and has to outlive the task as well.
    if (alive.expired())
        co_return StoreLifetime::closed();
    // The mark runs where the context points: the chunk's executor, or the database for a direct
    // call.
    co_return co_await m_quarantine.markChangesQuarantined(*ingress.executor, std::move(keys),
                                                           std::nullopt);
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::insertIngressQuarantinedChange(
    IngressContext &ingress, std::string documentId, std::string documentType, std::string hlc,
    std::string nodeId, std::string operation, std::optional<std::string> orgId)
{
    std::weak_ptr<const bool> alive = m_lifetime.token();
    auto written = co_await m_ingress.writeOutIfActive(ingress);
    if (!written)
        co_return written;
    if (alive.expired())
        co_return StoreLifetime::closed();
    co_return co_await m_quarantine.insertIngressQuarantinedChange(
        *ingress.executor, std::move(documentId), std::move(documentType), std::move(hlc),
        std::move(nodeId), std::move(operation), std::move(orgId));
}

QCoro::Task<Result<std::vector<std::string>>> CrdtDocumentRepositoryImpl::getQuarantinedKeys()
{
    co_return co_await m_quarantine.getQuarantinedKeys(m_dao.db());
}

QCoro::Task<Result<RejectedDiscard>>
CrdtDocumentRepositoryImpl::discardRejectedOwnDocument(std::string documentId, std::string nodeId)
{
    // The transaction is typed void, so the answer travels through this shared value, owned by
    // both the body and this frame. It starts as none and is set inside the body.
    auto outcome = std::make_shared<RejectedDiscard>(RejectedDiscard::none);
    // The captures live in the function object, not in the body's coroutine frame, so that object
    // must stay alive until the body's task has finished.
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [this, documentId = std::move(documentId), nodeId = std::move(nodeId),
         outcome](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        auto discarded = co_await m_quarantine.discardRejectedOwnChanges(tx, documentId, nodeId);
        if (!discarded)
            co_return discarded.failure();
        *outcome = discarded.value();
        // With none, for example, the body succeeds here and no rebuild follows; with rebuild it
        // goes on to the log. Success here commits what was discarded.
        if (*outcome != RejectedDiscard::rebuild)
            co_return Result<void>{};
        // Uses tx, not the database, so it reads the log without the changes just discarded, and
        // its failure makes the transaction undo their removal.
        auto rebuilt = co_await rematerializeCrdtDocumentFromChangeLog(m_dao, tx, documentId);
        if (!rebuilt)
            co_return rebuilt.failure();
        co_return Result<void>{};
    };
    auto done = co_await m_dao.db().transaction<void>(std::move(body));
    // Must be tested before the outcome is read: if the rebuild fails, the shared value already
    // says rebuild although the discard was rolled back.
    if (!done)
        co_return done.failure();
    co_return RejectedDiscard(*outcome);
}

QCoro::Task<Result<std::vector<SyncHoleState>>>
CrdtDocumentRepositoryImpl::recordSyncHoles(IngressContext &ingress, std::vector<SyncHole> holes,
                                            std::string orgScope, std::string remotePeerId)
{
    // Recording, resolving and asking about holes go to the same ingress part, which keeps the
    // chunk's queued resolutions; a direct DAO call here could let a queued delete remove a hole
    // recorded after it.
    return m_ingress.recordSyncHoles(ingress, std::move(holes), std::move(orgScope),
                                     std::move(remotePeerId));
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::resolveSyncHoles(IngressContext &ingress,
                                                                       std::vector<SyncHole> holes,
                                                                       std::string orgScope,
                                                                       std::string remotePeerId)
{
    return m_ingress.resolveSyncHoles(ingress, std::move(holes), std::move(orgScope),
                                      std::move(remotePeerId));
}

QCoro::Task<Result<bool>> CrdtDocumentRepositoryImpl::mayHaveSyncHoles(IngressContext &ingress,
                                                                       std::string remotePeerId)
{
    return m_ingress.mayHaveSyncHoles(ingress, std::move(remotePeerId));
}

QCoro::Task<Result<std::int64_t>> CrdtDocumentRepositoryImpl::installSnapshotBaseline(
    std::string serverHash, VersionVector frontier, std::string localNodeId, std::string orgId,
    std::int64_t sourceGeneration, nlohmann::ordered_json documentEntries)
{
    return m_baselines.installSnapshotBaseline(std::move(serverHash), std::move(frontier),
                                               std::move(localNodeId), std::move(orgId),
                                               sourceGeneration, std::move(documentEntries));
}

QCoro::Task<Result<std::int64_t>>
CrdtDocumentRepositoryImpl::snapshotGenerationForOrg(std::string orgId)
{
    return m_baselines.snapshotGenerationForOrg(std::move(orgId));
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::wipeLocalState()
{
    IngressContext direct{&m_dao.db(), nullptr};
    co_return co_await wipeLocalState(direct);
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::wipeLocalState(IngressContext &ingress)
{
    // The order keeps the wipe complete: a chunk with two queued documents writes both, then loses
    // them below. If they stayed queued, the write-out at the chunk's end would store them again
    // after the wipe.
    auto written = co_await m_ingress.writeOutIfActive(ingress);
    if (!written)
        co_return written;
    auto wiped = co_await m_dao.wipeAll(*ingress.executor);
    // Done after a successful wipe, as a failed one leaves the rows that the buffer's placements
    // describe. The active test comes before the dereference because a direct context has a null
    // buffer.
    if (wiped && m_ingress.isActive(ingress.buffer))
        ingress.buffer->forgetStoredPlacements();
    co_return wiped;
}

} // namespace zavro
