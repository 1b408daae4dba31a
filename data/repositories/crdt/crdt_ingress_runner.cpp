#include "data/repositories/crdt/crdt_ingress_runner.h"

#include "crdt/operations/apply_crdt_operation.h"
#include "data/services/zavro_db/db_connection.h"

#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <utility>

namespace zavro {

namespace {

/// The empty document a change of a not yet known document starts from.
CrdtDocument emptyDocumentFor(const ChangeEntry &change)
{
    CrdtMeta meta;
    meta.createdAt = change.createdAt;
    meta.updatedAt = change.createdAt;
    meta.entityId = change.entityId;
    meta.ownerId = change.ownerId;
    meta.parentDocumentId = change.parentDocumentId;
    meta.parentMap = change.parentMap;
    return CrdtDocument(change.documentId, std::move(meta), change.documentType);
}

std::vector<std::string> distinctIds(const std::vector<std::string> &documentIds)
{
    std::vector<std::string> ids;
    ids.reserve(documentIds.size());
    std::unordered_set<std::string_view> seen;
    seen.reserve(documentIds.size());
    for (const auto &id : documentIds)
        if (seen.insert(id).second)
            ids.push_back(id);
    return ids;
}

/// Reads the rows of `ids` (and whether `ahead`'s peers have sync holes) inside the transaction
/// `tx`, behind the statements already sent, and decodes them on the main thread once they
/// arrive, while the transaction writes and commits; then hands them to `ahead`'s `onReady` while
/// the store (`alive`) lives. Runs detached: after its first suspension it touches only `ahead`.
/// A failed read leaves `ahead` not ready, and the next chunk reads its rows itself.
QCoro::Task<> readAhead(DbExecutor &tx, std::shared_ptr<IngressReadAhead> ahead,
                        std::vector<std::string> ids, std::weak_ptr<const bool> alive)
{
    struct Read
    {
        DbWriteStamp stamp;
        std::vector<SqlRow> rows;
        std::unordered_map<std::string, bool> openHoles;
    };
    std::function<Result<Read>(DbConnection &)> job =
        [ids = std::move(ids), peers = ahead->peerIds](DbConnection &connection) -> Result<Read> {
        Read done;
        done.stamp = connection.writeStamp();
        done.rows = CrdtDao::documentStateRowsOf(connection, ids);
        for (const auto &peer : peers)
            done.openHoles[peer] = SyncHoleDao::hasSyncHoles(connection, peer);
        return done;
    };
    auto read = co_await tx.run<Read>(std::move(job));
    if (!read)
        co_return;
    auto rows = CrdtDao::documentStatesFrom(read.value().rows);
    if (!rows)
        co_return;
    ahead->decoded.reserve(rows.value().size());
    for (const auto &row : rows.value())
        ahead->decoded.emplace(row.id, CrdtDao::decodeDocument(row));
    ahead->stamp = read.value().stamp;
    ahead->rows = std::move(rows).value();
    ahead->openHoles = std::move(read.value().openHoles);
    ahead->ready = true;
    if (ahead->onReady && !alive.expired())
        ahead->onReady(ahead);
}

} // namespace

bool CrdtIngressRunner::isActive(const IngressWriteBuffer *buffer) const
{
    return buffer && buffer->owner() == m_owner && !buffer->isClosed();
}

QCoro::Task<Result<std::optional<CrdtDocument>>>
CrdtIngressRunner::getDocument(IngressContext &ingress, std::string id)
{
    if (isActive(ingress.buffer))
        co_return co_await ingress.buffer->read(id, m_reader.loaderFor(*ingress.executor, id));
    co_return co_await m_reader.readStored(*ingress.executor, std::move(id), true);
}

QCoro::Task<Result<std::optional<DocumentIdentity>>>
CrdtIngressRunner::getDocumentIdentity(IngressContext &ingress, std::string id)
{
    if (isActive(ingress.buffer))
        co_return co_await ingress.buffer->identity(id, m_reader.loaderFor(*ingress.executor, id));
    auto stored = co_await getDocument(ingress, std::move(id));
    if (!stored)
        co_return stored.failure();
    if (!stored.value())
        co_return std::optional<DocumentIdentity>{};
    co_return std::optional<DocumentIdentity>{
        DocumentIdentity{std::move(stored.value()->type), std::move(stored.value()->meta)}};
}

QCoro::Task<Result<void>> CrdtIngressRunner::writeOut(DbExecutor &executor,
                                                      IngressWriteBuffer &buffer)
{
    // A write-out built ahead goes first; writes the buffer took after it follow in a batch of
    // their own.
    for (;;) {
        auto out = buffer.takePreparedWriteOut();
        if (!out) {
            if (!buffer.hasWrites())
                co_return Result<void>{};
            auto drained = buffer.drainWriteOut();
            if (!drained)
                co_return drained.failure();
            out = std::move(drained).value();
        }
        std::vector<std::string> ids;
        ids.reserve(out->rows.size());
        for (const auto &row : out->rows)
            ids.push_back(row.id);
        // Not a conditional of two co_awaits: GCC 12 destroys the result of such a conditional
        // twice.
        Result<void> done;
        if (out->statements)
            done = co_await m_dao.writePreparedIngressBatch(executor, std::move(*out->statements));
        else
            done = co_await m_dao.writeIngressBatch(executor, std::move(out->changes),
                                                    std::move(out->rows), std::move(out->holes),
                                                    std::move(out->known));
        if (!done)
            co_return done;
        for (std::size_t i = 0; i < ids.size(); ++i)
            buffer.noteStored(ids[i], std::move(out->written[i]));
    }
}

QCoro::Task<Result<void>> CrdtIngressRunner::runIngressChunk(IngressBody body,
                                                             std::vector<std::string> documentIds,
                                                             IngressChunkOverlap overlap)
{
    // The chunk's buffer: its own, or the one the chunk was applied into ahead of its transaction.
    auto used = std::make_shared<std::shared_ptr<IngressWriteBuffer>>(
        std::make_shared<IngressWriteBuffer>(m_owner));
    auto ahead = overlap.nextDocumentIds.empty() ? nullptr : overlap.readAhead;
    std::weak_ptr<const bool> alive = m_lifetime.token();
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> chunk =
        [this, alive, used, ahead, body = std::move(body), documentIds = std::move(documentIds),
         overlap = std::move(overlap)](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        // The transaction begins once the ones before it end, which can be after the store.
        if (alive.expired())
            co_return StoreLifetime::closed();
        std::vector<std::string> ids = distinctIds(documentIds);
        if (!ids.empty()) {
            bool readBefore = false;
            if (const auto &before = overlap.fromChunkBefore;
                before && (before->ready || before->applied) && before->committed &&
                before->ids == ids) {
                std::function<Result<DbWriteStamp>(DbConnection &)> stampOf =
                    [](DbConnection &connection) -> Result<DbWriteStamp> {
                    return connection.writeStamp();
                };
                auto now = co_await tx.run<DbWriteStamp>(std::move(stampOf));
                if (!now)
                    co_return now.failure();
                // The chunk before committed once since its read; any other write to the file
                // (a local write let in between the chunks, another connection) shows here.
                const DbWriteStamp expected{before->stamp.commits + 1, before->stamp.dataVersion};
                if (now.value() == expected) {
                    // The chunk applied ahead over these rows holds them; else they are here.
                    if (before->applied)
                        *used = std::exchange(before->applied, nullptr);
                    else
                        (*used)->prefetched(std::move(*before));
                    readBefore = true;
                }
            }
            if (!readBefore) {
                if (alive.expired())
                    co_return StoreLifetime::closed();
                auto rows = co_await m_dao.getDocumentStatesByIds(tx, ids);
                if (!rows)
                    co_return rows.failure();
                (*used)->prefetched(ids, std::move(rows).value());
            }
        }
        if (alive.expired())
            co_return StoreLifetime::closed();
        IngressWriteBuffer &buffer = **used;
        IngressContext context{&tx, &buffer};
        auto ran = co_await body(context);
        if (!ran)
            co_return ran;
        if (alive.expired())
            co_return StoreLifetime::closed();
        if (ahead) {
            // Before the batch: the next chunk's documents this chunk holds are taken as it
            // leaves them, and the rows of the others, which its write-out leaves alone, are
            // read ahead of it, so they arrive while the database thread writes.
            ahead->ids = distinctIds(overlap.nextDocumentIds);
            std::vector<std::string> unheld;
            for (const auto &id : ahead->ids) {
                if (auto held = buffer.heldForNext(id))
                    ahead->held.emplace(id, std::move(*held));
                else
                    unheld.push_back(id);
            }
            auto detached = readAhead(tx, ahead, std::move(unheld), alive);
        }
        // The task starts at once and suspends once the batch is sent (or when it has nothing
        // to write), so the caller's work fills the database thread's write.
        auto writing = writeOut(tx, buffer);
        if (overlap.whileWriting)
            overlap.whileWriting();
        co_return co_await std::move(writing);
    };
    auto result = co_await m_dao.db().transaction<void>(std::move(chunk));
    (*used)->close();
    if (result && ahead)
        ahead->committed = true;
    co_return result;
}

QCoro::Task<Result<void>> CrdtIngressRunner::runIngressGroup(IngressContext &ingress,
                                                             IngressBody body, int changes)
{
    // Every group handed here, also one of a single change, gets its checkpoint and savepoint, so
    // a rollback signal undoes whatever the group buffered. The ingress runs a lone change that
    // cannot write before it fails straight in the chunk instead.
    (void)changes;
    co_return co_await runInTransaction(&ingress, std::move(body));
}

QCoro::Task<Result<void>> CrdtIngressRunner::runInTransaction(IngressContext *ingress,
                                                              IngressBody body)
{
    DbExecutor &executor = ingress ? *ingress->executor : m_dao.db();
    IngressWriteBuffer *buffer = ingress && isActive(ingress->buffer) ? ingress->buffer : nullptr;
    std::optional<IngressBufferCheckpoint> checkpoint;
    if (buffer)
        checkpoint = buffer->checkpoint();
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> nested =
        [body = std::move(body), buffer,
         ahead = ingress && ingress->ahead](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        IngressContext context{&tx, buffer, ahead};
        co_return co_await body(context);
    };
    auto result = co_await executor.transaction<void>(std::move(nested));
    if (!result && buffer)
        buffer->restore(std::move(*checkpoint));
    co_return result;
}

QCoro::Task<Result<CrdtDocument>>
CrdtIngressRunner::mergeDocumentAndAppendChange(IngressContext &ingress, CrdtDocument document,
                                                ChangeEntry change,
                                                std::optional<std::string> orgId)
{
    if (isActive(ingress.buffer)) {
        auto stored = co_await getDocument(ingress, document.id);
        if (!stored)
            co_return stored.failure();
        CrdtDocument merged = std::move(document);
        if (stored.value()) {
            auto m = CrdtDocument::merge(*stored.value(), merged);
            if (!m)
                co_return m.failure();
            merged = std::move(m).value();
        }
        ingress.buffer->write(merged);
        ingress.buffer->queueChange(QueuedChange{std::move(change), std::move(orgId)});
        co_return merged;
    }
    auto result = std::make_shared<std::optional<CrdtDocument>>();
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [this, document = std::move(document), change = std::move(change), orgId = std::move(orgId),
         result](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        auto stored = co_await m_reader.readStored(tx, document.id, true);
        if (!stored)
            co_return stored.failure();
        CrdtDocument merged = document;
        if (stored.value()) {
            auto m = CrdtDocument::merge(*stored.value(), document);
            if (!m)
                co_return m.failure();
            merged = std::move(m).value();
        }
        auto bundle = CrdtDao::documentRow(merged);
        if (!bundle)
            co_return bundle.failure();
        auto written = co_await m_dao.upsertDocument(tx, std::move(bundle).value());
        if (!written)
            co_return written;
        auto appended = co_await m_dao.appendChange(tx, change, orgId, false);
        if (!appended)
            co_return appended;
        result->emplace(std::move(merged));
        co_return Result<void>{};
    };
    auto done = co_await ingress.executor->transaction<void>(std::move(body));
    if (!done)
        co_return done.failure();
    co_return CrdtDocument(**result);
}

QCoro::Task<Result<void>> CrdtIngressRunner::applyChangeAndAppend(IngressContext &ingress,
                                                                  ChangeEntry change,
                                                                  std::optional<std::string> orgId)
{
    if (!isActive(ingress.buffer)) {
        auto stored = co_await getDocument(ingress, change.documentId);
        if (!stored)
            co_return stored.failure();
        CrdtDocument document =
            stored.value() ? std::move(*stored.value()) : emptyDocumentFor(change);
        auto applied = applyCrdtOperationInPlace(document, change);
        if (!applied)
            co_return applied;
        auto merged = co_await mergeDocumentAndAppendChange(ingress, std::move(document),
                                                            std::move(change), std::move(orgId));
        if (!merged)
            co_return merged.failure();
        co_return Result<void>{};
    }
    IngressWriteBuffer &buffer = *ingress.buffer;
    auto target = co_await buffer.readForUpdate(
        change.documentId, m_reader.loaderFor(*ingress.executor, change.documentId));
    if (!target)
        co_return target.failure();
    if (!target.value()) {
        CrdtDocument document = emptyDocumentFor(change);
        auto applied = applyCrdtOperationInPlace(document, change);
        if (!applied)
            co_return applied;
        buffer.write(std::move(document));
    } else {
        // In place: the cost follows the change, not the size of the document. A failed apply
        // leaves the document as it was, so the buffer stays consistent.
        auto applied = applyCrdtOperationInPlace(*target.value(), change);
        if (!applied)
            co_return applied;
        buffer.markDirty(change.documentId);
    }
    buffer.queueChange(QueuedChange{std::move(change), std::move(orgId)});
    co_return Result<void>{};
}

QCoro::Task<Result<bool>>
CrdtIngressRunner::applyChangeToStored(IngressContext &ingress, ChangeEntry change,
                                       std::optional<std::string> orgId,
                                       CrdtDocumentRepository::IdentityCheck check)
{
    if (!isActive(ingress.buffer)) {
        auto stored = co_await getDocumentIdentity(ingress, change.documentId);
        if (!stored)
            co_return stored.failure();
        if (!stored.value())
            co_return false;
        if (auto agreed = check(DocumentIdentityView{stored.value()->type, stored.value()->meta});
            !agreed)
            co_return agreed.failure();
        auto applied = co_await applyChangeAndAppend(ingress, std::move(change), std::move(orgId));
        if (!applied)
            co_return applied.failure();
        co_return true;
    }
    IngressWriteBuffer &buffer = *ingress.buffer;
    auto target = co_await buffer.readForUpdate(
        change.documentId, m_reader.loaderFor(*ingress.executor, change.documentId));
    if (!target)
        co_return target.failure();
    CrdtDocument *document = target.value();
    if (!document)
        co_return false;
    if (auto agreed = check(DocumentIdentityView{document->type, document->meta}); !agreed)
        co_return agreed.failure();
    // In place, as applyChangeAndAppend does: a failed apply leaves the document as it was.
    if (auto applied = applyCrdtOperationInPlace(*document, change); !applied)
        co_return applied.failure();
    buffer.markDirty(change.documentId);
    buffer.queueChange(QueuedChange{std::move(change), std::move(orgId)});
    co_return true;
}

QCoro::Task<Result<void>> CrdtIngressRunner::writeOutIfActive(IngressContext &ingress)
{
    if (isActive(ingress.buffer) && ingress.buffer->hasWrites())
        co_return co_await writeOut(*ingress.executor, *ingress.buffer);
    co_return Result<void>{};
}

QCoro::Task<Result<std::vector<CrdtDocument>>>
CrdtIngressRunner::getAllDocuments(IngressContext &ingress)
{
    std::weak_ptr<const bool> alive = m_lifetime.token();
    auto written = co_await writeOutIfActive(ingress);
    if (!written)
        co_return written.failure();
    if (alive.expired())
        co_return StoreLifetime::closed();
    auto rows = co_await m_dao.getAllDocuments(*ingress.executor);
    if (!rows)
        co_return rows.failure();
    if (alive.expired())
        co_return StoreLifetime::closed();
    co_return m_reader.decodeReadable(rows.value());
}

QCoro::Task<Result<std::vector<SyncHoleState>>>
CrdtIngressRunner::recordSyncHoles(IngressContext &ingress, std::vector<SyncHole> holes,
                                   std::string orgScope, std::string remotePeerId)
{
    SyncHoleDao dao(*ingress.executor);
    if (isActive(ingress.buffer)) {
        ingress.buffer->noteOpenHoles(remotePeerId, true);
        // A hole this chunk resolved and now records again is deleted at once, so that the
        // write-out does not delete the newly recorded hole.
        auto taken = ingress.buffer->takeResolved(remotePeerId, orgScope, holes);
        if (!taken.empty()) {
            auto resolved = co_await dao.resolveSyncHoles(std::move(taken), orgScope, remotePeerId);
            if (!resolved)
                co_return resolved.failure();
        }
    }
    co_return co_await dao.recordSyncHoles(std::move(holes), std::move(orgScope),
                                           std::move(remotePeerId));
}

QCoro::Task<Result<void>> CrdtIngressRunner::resolveSyncHoles(IngressContext &ingress,
                                                              std::vector<SyncHole> holes,
                                                              std::string orgScope,
                                                              std::string remotePeerId)
{
    if (isActive(ingress.buffer)) {
        // A peer the chunk knows to have no hole has none to delete.
        if (ingress.buffer->openHolesKnown(remotePeerId) != false)
            ingress.buffer->resolveHoles(remotePeerId, orgScope, holes);
        co_return Result<void>{};
    }
    SyncHoleDao dao(*ingress.executor);
    co_return co_await dao.resolveSyncHoles(std::move(holes), std::move(orgScope),
                                            std::move(remotePeerId));
}

QCoro::Task<Result<bool>> CrdtIngressRunner::mayHaveSyncHoles(IngressContext &ingress,
                                                              std::string remotePeerId)
{
    if (!isActive(ingress.buffer))
        co_return true;
    if (const auto known = ingress.buffer->openHolesKnown(remotePeerId))
        co_return *known;
    // Read inside the chunk's transaction, which no other writer enters: only the chunk's own
    // recordings can add holes until it ends.
    SyncHoleDao dao(*ingress.executor);
    auto any = co_await dao.hasSyncHoles(remotePeerId);
    if (!any)
        co_return any.failure();
    ingress.buffer->noteOpenHoles(remotePeerId, any.value());
    co_return any.value();
}

} // namespace zavro
