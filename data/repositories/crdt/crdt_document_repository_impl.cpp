#include "data/repositories/crdt/crdt_document_repository_impl.h"

#include "core/format/utf8.h"
#include "core/json/bounded_json.h"
#include "crdt/document/document_limits.h"
#include "crdt/operations/apply_crdt_operation.h"
#include "data/repositories/crdt/snapshot_baseline_decoder.h"
#include "data/services/zavro_db/dao/crdt_document_rebuild.h"
#include "data/services/zavro_db/db_connection.h"
#include "data/services/zavro_db/db_value_codec.h"
#include "domain/features/sync/local_write_gate.h"

#include "core/stream/stream_combinators.h"

#include <nlohmann/json.hpp>

#include <set>
#include <string_view>
#include <unordered_set>

namespace zavro {

namespace {

/// The rows that decode, in their order. A row that does not is logged and left out: one
/// unreadable document must not take every list down with it.
std::vector<CrdtDocument> decodeReadableRows(const std::vector<DbDocument> &rows,
                                             const ZavroLogger &log)
{
    std::vector<CrdtDocument> documents;
    documents.reserve(rows.size());
    for (const auto &row : rows) {
        auto decoded = CrdtDao::decodeDocument(row);
        if (!decoded) {
            log.warning("Leaving out unreadable document " + row.id + ": " +
                        decoded.failure().message().value_or(decoded.failure().kindName()));
            continue;
        }
        documents.push_back(std::move(decoded).value());
    }
    return documents;
}

/// What a job on the database thread noted, logged now that it is back on the main thread.
void logNotes(const ZavroLogger &log, const std::vector<DocumentReads::Note> &notes)
{
    for (const auto &note : notes) {
        if (note.warning)
            log.warning(note.message);
        else
            log.info(note.message);
    }
}

/// Why a stored row does not read, quoting none of it: the JSON limit it breaks when it breaks
/// one, else the kind of the failure.
std::string unreadableReason(const Failure &failure)
{
    if (const auto *support = failure.supportData(); support && support->is_object())
        if (const auto limit = support->find("jsonLimit");
            limit != support->end() && limit->is_string())
            return "past the JSON limit " + limit->get<std::string>();
    return failure.kindName();
}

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

/// The edit of a plain upsert: the given document, whatever is stored. A write calls its edit
/// once, so the document is moved out rather than copied.
DocumentEdit replacingWith(CrdtDocument document)
{
    return [document = std::move(document)](
               const std::optional<CrdtDocument> &) mutable -> Result<std::optional<CrdtDocument>> {
        return std::optional<CrdtDocument>{std::move(document)};
    };
}

/// `text` with every byte outside printable ASCII written as "\xNN", for a failure's message.
std::string escapedBytes(std::string_view text)
{
    static constexpr char digits[] = "0123456789ABCDEF";
    std::string out;
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte >= 0x20 && byte < 0x7f) {
            out += c;
        } else {
            out += "\\x";
            out += digits[byte >> 4];
            out += digits[byte & 0xf];
        }
    }
    return out;
}

/// Ids leave the device as JSON text, which holds no invalid UTF-8: such an id would reach the
/// cloud and the peers with replacement characters in it, as another document that never matches
/// the stored one again. It is refused before anything is written.
std::optional<Failure> refusedId(const char *field, std::string_view id)
{
    if (isValidUtf8(id))
        return std::nullopt;
    return Failure::validation({{field, {"not valid UTF-8"}}},
                               std::string("The document's ") + field +
                                   " is not valid UTF-8: " + escapedBytes(id));
}

std::optional<Failure> refusedIds(const CrdtDocument &document)
{
    if (auto refused = refusedId("id", document.id))
        return refused;
    if (auto refused = refusedId("type", document.type))
        return refused;
    const auto &meta = document.meta;
    if (auto refused = refusedId("entity_id", meta.entityId.value_or("")))
        return refused;
    if (auto refused = refusedId("owner_id", meta.ownerId))
        return refused;
    if (auto refused = refusedId("parent_document_id", meta.parentDocumentId.value_or("")))
        return refused;
    return refusedId("parent_map", meta.parentMap.value_or(""));
}

/// What one local write works with on the database thread.
struct LocalWriteJob
{
    std::string id;
    DocumentEdit edit;
    LocalPersist persist;
};

/// What one local write did, handed back to the main thread.
struct LocalWriteOutcome
{
    /// None when the edit wrote nothing.
    std::optional<CrdtDocument> merged;
    std::vector<ChangeEntry> changes;
    /// The tables and live-query keys the write touched, announced once it committed.
    TableSet writes;
    std::vector<DocumentReads::Note> notes;
};

/// Fails when a change of the write is longer than a change-log row's reader takes: each becomes
/// a row and a wire change. A change holds no more of the document than its state does, so only
/// the changes of a document whose state comes near that size are written out to be measured.
Result<void> checkChangeSizes(const DocumentRowBundle &bundle,
                              const std::vector<ChangeEntry> &changes)
{
    const std::size_t maxChangeBytes = JsonLimits{}.maxBytes;
    // What a change's text adds to the part of the state it carries: its type, names and stamps.
    constexpr std::size_t changeFrame = 64 * 1024;
    std::size_t stateBytes = 0;
    for (const auto &column : bundle.document) {
        if (const auto *text = std::get_if<std::string>(&column.value))
            stateBytes += text->size();
    }
    if (stateBytes + changeFrame <= maxChangeBytes)
        return {};
    for (const auto &change : changes) {
        const std::size_t bytes = change.operation.toJsonText().size();
        if (bytes > maxChangeBytes)
            return Failure::make(
                FailureKind::Validation,
                "Document " + bundle.id.substr(0, 80) + " cannot be stored: a change of " +
                    std::to_string(bytes) + " bytes exceeds " + std::to_string(maxChangeBytes) +
                    " bytes (size limit)",
                {}, nlohmann::ordered_json{{"jsonLimit", "bytes"}, {"limit", maxChangeBytes}});
    }
    return {};
}

/// The write inside its savepoint: a failure leaves the savepoint to be rolled back.
Result<LocalWriteOutcome> writeInSavepoint(DbConnection &connection, const LocalWriteJob &job)
{
    auto row = CrdtDao::documentRowOf(connection, job.id);
    if (!row)
        return row.failure();
    LocalWriteOutcome outcome;
    std::optional<CrdtDocument> stored;
    if (row.value()) {
        auto decoded = CrdtDao::decodeDocument(*row.value());
        if (decoded) {
            stored = std::move(decoded).value();
        } else {
            // A state no reader takes (written before the store kept to the reader's limits)
            // would otherwise refuse every write for good: the edit sees the document rebuilt
            // from its log, or none, and what it writes replaces the unreadable state.
            auto recovered = recoverUnreadableState(connection, job.id, decoded.failure());
            if (!recovered)
                return recovered.failure();
            stored = std::move(recovered.value().document);
            outcome.notes.push_back({true, std::move(recovered.value().note)});
        }
    }
    auto edited = job.edit(stored);
    if (!edited)
        return edited.failure();
    if (!edited.value())
        return outcome;
    // Refused before the merge, the diff and the encoding, which all walk values recursively.
    auto withinLimits = checkDocumentLimits(*edited.value());
    if (!withinLimits)
        return withinLimits.failure();
    if (stored) {
        auto merged = CrdtDocument::merge(*stored, *edited.value());
        if (!merged)
            return merged.failure();
        outcome.merged.emplace(std::move(merged).value());
    } else {
        outcome.merged.emplace(std::move(*edited.value()));
    }
    outcome.changes = computeLocalChanges(*outcome.merged, stored ? &*stored : nullptr);
    auto bundle = CrdtDao::documentRow(*outcome.merged);
    if (!bundle)
        return bundle.failure();
    auto withinRow = checkChangeSizes(bundle.value(), outcome.changes);
    if (!withinRow)
        return withinRow.failure();
    DbBatch batch;
    CrdtDao::addDocumentRow(batch, bundle.value(), row.value() ? &*row.value() : nullptr);
    auto written = batch.execute(connection);
    if (!written)
        return written.failure();
    outcome.writes = std::move(written).value();
    outcome.writes.merge(
        CrdtDao::documentWriteKeys(bundle.value(), row.value() ? &*row.value() : nullptr));
    if (!job.persist || outcome.changes.empty())
        return outcome;
    LocalWriteTransaction transaction(connection, *outcome.merged, outcome.writes);
    auto persisted = job.persist(transaction, outcome.changes);
    if (!persisted)
        return persisted.failure();
    for (auto &note : transaction.takeNotes())
        outcome.notes.push_back(std::move(note));
    return outcome;
}

/// One local write on the database thread, written completely or not at all.
Result<LocalWriteOutcome> runLocalWrite(DbConnection &connection, const LocalWriteJob &job)
{
    connection.beginSavepoint();
    try {
        auto outcome = writeInSavepoint(connection, job);
        if (outcome)
            connection.releaseSavepoint();
        else
            connection.rollbackSavepoint();
        return outcome;
    } catch (...) {
        connection.rollbackSavepoint();
        throw;
    }
}

/// Counts a local write in flight for as long as it lives.
class InFlight
{
public:
    explicit InFlight(int &count) : m_count(count) { ++m_count; }
    ~InFlight() { --m_count; }
    InFlight(const InFlight &) = delete;
    InFlight &operator=(const InFlight &) = delete;

private:
    int &m_count;
};

} // namespace

CrdtDocumentRepositoryImpl::CrdtDocumentRepositoryImpl(CrdtDao &dao, LocalWriteGate *gate)
    : m_dao(dao), m_gate(gate)
{}

void CrdtDocumentRepositoryImpl::setLocalChangeHandlers(DispatchHook dispatch, PersistHook persist)
{
    m_dispatch = std::move(dispatch);
    m_persist = std::move(persist);
}

Failure CrdtDocumentRepositoryImpl::storeClosed()
{
    return Failure::cancelled("The local document store closed before the write.");
}

bool CrdtDocumentRepositoryImpl::isActive(const IngressWriteBuffer *buffer) const
{
    return buffer && buffer->owner() == this && !buffer->isClosed();
}

IngressWriteBuffer::Loader CrdtDocumentRepositoryImpl::loaderFor(DbExecutor &executor,
                                                                 std::string id)
{
    return {[this, &executor, id]() { return m_dao.getDocument(executor, id); },
            [this, &executor, id](Failure unreadable) {
                return recoverUnreadable(executor, id, std::move(unreadable));
            }};
}

QCoro::Task<Result<std::optional<CrdtDocument>>>
CrdtDocumentRepositoryImpl::recoverUnreadable(DbExecutor &executor, std::string id,
                                              Failure unreadable)
{
    std::weak_ptr<const bool> alive = m_alive;
    std::function<Result<UnreadableStateRecovery>(DbConnection &)> work =
        [id = std::move(id), unreadable = std::move(unreadable)](DbConnection &connection) {
            return recoverUnreadableState(connection, id, unreadable);
        };
    auto recovered = co_await executor.run<UnreadableStateRecovery>(std::move(work));
    if (alive.expired())
        co_return storeClosed();
    if (!recovered)
        co_return recovered.failure();
    m_log.warning(recovered.value().note);
    co_return std::move(recovered.value().document);
}

QCoro::Task<Result<std::optional<CrdtDocument>>>
CrdtDocumentRepositoryImpl::readStored(DbExecutor &executor, std::string id, bool recover)
{
    std::weak_ptr<const bool> alive = m_alive;
    auto row = co_await m_dao.getDocument(executor, id);
    if (alive.expired())
        co_return storeClosed();
    if (!row)
        co_return row.failure();
    if (!row.value())
        co_return std::optional<CrdtDocument>{};
    auto decoded = CrdtDao::decodeDocument(*row.value());
    if (decoded)
        co_return std::optional<CrdtDocument>{std::move(decoded).value()};
    if (!recover)
        co_return decoded.failure();
    co_return co_await recoverUnreadable(executor, std::move(id), decoded.failure());
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::upsertDocument(CrdtDocument document)
{
    if (auto refused = refusedIds(document))
        co_return *refused;
    std::string id = document.id;
    co_return co_await writeLocal(m_dao.db(), nullptr, std::move(id),
                                  replacingWith(std::move(document)));
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::upsertDocument(IngressContext &ingress,
                                                                     CrdtDocument document)
{
    if (auto refused = refusedIds(document))
        co_return *refused;
    std::string id = document.id;
    co_return co_await writeLocal(*ingress.executor, ingress.buffer, std::move(id),
                                  replacingWith(std::move(document)));
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::editDocument(std::string id,
                                                                   DocumentEdit edit)
{
    co_return co_await writeLocal(m_dao.db(), nullptr, std::move(id), std::move(edit));
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::writeLocal(DbExecutor &executor,
                                                                 IngressWriteBuffer *buffer,
                                                                 std::string id, DocumentEdit edit)
{
    if (auto refused = refusedId("id", id))
        co_return *refused;
    InFlight inFlight(m_localWritesInFlight);
    std::optional<LocalWriteGate::Entry> gated;
    if (m_gate)
        gated.emplace(m_gate->track());
    if (isActive(buffer) && buffer->hasWrites()) {
        auto written = co_await writeOut(executor, *buffer);
        if (!written)
            co_return written;
    }
    auto job = std::make_shared<LocalWriteJob>(
        LocalWriteJob{std::move(id), std::move(edit), m_persist ? m_persist() : LocalPersist{}});
    // The whole write is one job on the database thread, in a savepoint of its own: the read of
    // the stored document, the edit, the row and the persist's change-log rows. No other write
    // (local or ingress) can land between the read and the write, so none is merged away, and
    // the main thread waits for the database once per save.
    std::function<Result<LocalWriteOutcome>(DbConnection &)> work =
        [job](DbConnection &connection) mutable {
            // What the job captured is freed on the main thread, which holds the other reference.
            const auto held = std::exchange(job, nullptr);
            return runLocalWrite(connection, *held);
        };
    auto outcome = co_await executor.run<LocalWriteOutcome>(std::move(work));
    if (!outcome)
        co_return outcome.failure();
    auto &done = outcome.value();
    executor.markTablesUpdated(done.writes);
    logNotes(m_log, done.notes);
    if (!done.merged)
        co_return Result<void>{};
    if (isActive(buffer))
        buffer->replaceClean(*done.merged);
    if (m_dispatch && !done.changes.empty()) {
        const CommittedLocalWrite write{done.merged->id, done.merged->type};
        auto dispatched = co_await m_dispatch(write, std::move(done.changes));
        // The write is committed: reporting a failure here would make callers retry and write
        // the document twice, so the dispatch failure is only logged.
        if (!dispatched)
            m_log.warning("dispatch of local changes failed for " + write.documentId + ": " +
                          dispatched.failure().message().value_or(dispatched.failure().kindName()));
    }
    co_return Result<void>{};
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
    auto held = std::make_shared<DocumentReadJob>(std::move(job));
    auto notes = std::make_shared<std::vector<DocumentReads::Note>>();
    std::function<Result<void>(DbConnection &)> work = [held,
                                                        notes](DbConnection &connection) mutable {
        // What the job captured is freed on the main thread, which holds the other reference.
        const auto job = std::exchange(held, nullptr);
        ConnectionDocumentReads reads(connection);
        auto done = (*job)(reads);
        *notes = reads.takeNotes();
        return done;
    };
    std::weak_ptr<const bool> alive = m_alive;
    auto done = co_await m_dao.db().run<void>(std::move(work));
    // The job's answer holds without the store; only its logger went with it.
    if (!alive.expired())
        logNotes(m_log, *notes);
    co_return done;
}

QCoro::Task<Result<std::optional<CrdtDocument>>>
CrdtDocumentRepositoryImpl::getDocument(std::string id)
{
    co_return co_await readStored(m_dao.db(), std::move(id), false);
}

QCoro::Task<Result<std::optional<CrdtDocument>>>
CrdtDocumentRepositoryImpl::getDocument(IngressContext &ingress, std::string id)
{
    if (isActive(ingress.buffer))
        co_return co_await ingress.buffer->read(id, loaderFor(*ingress.executor, id));
    co_return co_await readStored(*ingress.executor, std::move(id), true);
}

QCoro::Task<Result<std::map<std::string, CrdtDocument>>>
CrdtDocumentRepositoryImpl::getDocuments(std::vector<std::string> ids)
{
    std::map<std::string, CrdtDocument> documents;
    if (ids.empty())
        co_return documents;
    auto rows = co_await m_dao.getDocumentsByIds(m_dao.db(), std::move(ids));
    if (!rows)
        co_return rows.failure();
    for (const auto &row : rows.value()) {
        auto decoded = CrdtDao::decodeDocument(row);
        if (!decoded)
            co_return decoded.failure();
        documents.insert_or_assign(row.id, std::move(decoded).value());
    }
    co_return documents;
}

QCoro::Task<Result<std::optional<DocumentIdentity>>>
CrdtDocumentRepositoryImpl::getDocumentIdentity(IngressContext &ingress, std::string id)
{
    if (isActive(ingress.buffer))
        co_return co_await ingress.buffer->identity(id, loaderFor(*ingress.executor, id));
    auto stored = co_await getDocument(ingress, std::move(id));
    if (!stored)
        co_return stored.failure();
    if (!stored.value())
        co_return std::optional<DocumentIdentity>{};
    co_return std::optional<DocumentIdentity>{
        DocumentIdentity{std::move(stored.value()->type), std::move(stored.value()->meta)}};
}

QCoro::Task<Result<std::vector<CrdtDocument>>> CrdtDocumentRepositoryImpl::getAllDocuments()
{
    IngressContext direct{&m_dao.db(), nullptr};
    co_return co_await getAllDocuments(direct);
}

Stream<std::optional<CrdtDocument>> CrdtDocumentRepositoryImpl::watchDocument(std::string id)
{
    auto key = SharedDocumentQueries::keyOf("id", {id});
    return map(m_liveQueries.watch(std::move(key), m_dao.watchDocumentRows(std::move(id))),
               [](const std::vector<CrdtDocument> &documents) {
                   return documents.empty() ? std::optional<CrdtDocument>{}
                                            : std::optional<CrdtDocument>{documents.front()};
               });
}

Stream<std::vector<CrdtDocument>> CrdtDocumentRepositoryImpl::watchDocumentsByType(
    std::string type, std::optional<std::string> entityId, bool includeDeleted)
{
    auto key = SharedDocumentQueries::keyOf(
        "type", {type, entityId, std::string_view(includeDeleted ? "deleted too" : "live")});
    return m_liveQueries.watch(
        std::move(key),
        m_dao.watchDocumentsByType(std::move(type), std::move(entityId), includeDeleted));
}

Stream<std::vector<CrdtDocument>>
CrdtDocumentRepositoryImpl::watchDocumentsByParent(std::string parentId,
                                                   std::optional<std::string> parentMap)
{
    auto key = SharedDocumentQueries::keyOf("parent", {parentId, parentMap});
    return m_liveQueries.watch(
        std::move(key), m_dao.watchDocumentsByParent(std::move(parentId), std::move(parentMap)));
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::writeOut(DbExecutor &executor,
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

namespace {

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

QCoro::Task<Result<void>>
CrdtDocumentRepositoryImpl::runIngressChunk(IngressBody body, std::vector<std::string> documentIds,
                                            IngressChunkOverlap overlap)
{
    // The chunk's buffer: its own, or the one the chunk was applied into ahead of its transaction.
    auto used = std::make_shared<std::shared_ptr<IngressWriteBuffer>>(
        std::make_shared<IngressWriteBuffer>(this));
    auto ahead = overlap.nextDocumentIds.empty() ? nullptr : overlap.readAhead;
    std::weak_ptr<const bool> alive = m_alive;
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> chunk =
        [this, alive, used, ahead, body = std::move(body), documentIds = std::move(documentIds),
         overlap = std::move(overlap)](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        // The transaction begins once the ones before it end, which can be after the store.
        if (alive.expired())
            co_return storeClosed();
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
                    co_return storeClosed();
                auto rows = co_await m_dao.getDocumentStatesByIds(tx, ids);
                if (!rows)
                    co_return rows.failure();
                (*used)->prefetched(ids, std::move(rows).value());
            }
        }
        if (alive.expired())
            co_return storeClosed();
        IngressWriteBuffer &buffer = **used;
        IngressContext context{&tx, &buffer};
        auto ran = co_await body(context);
        if (!ran)
            co_return ran;
        if (alive.expired())
            co_return storeClosed();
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

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::runIngressGroup(IngressContext &ingress,
                                                                      IngressBody body, int changes)
{
    // Every group handed here, also one of a single change, gets its checkpoint and savepoint, so
    // a rollback signal undoes whatever the group buffered. The ingress runs a lone change that
    // cannot write before it fails straight in the chunk instead.
    (void)changes;
    co_return co_await runInTransaction(&ingress, std::move(body));
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::runInTransaction(IngressContext *ingress,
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
CrdtDocumentRepositoryImpl::mergeDocumentAndAppendChange(IngressContext &ingress,
                                                         CrdtDocument document, ChangeEntry change,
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
        auto stored = co_await readStored(tx, document.id, true);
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

QCoro::Task<Result<void>>
CrdtDocumentRepositoryImpl::applyChangeAndAppend(IngressContext &ingress, ChangeEntry change,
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
    auto target = co_await buffer.readForUpdate(change.documentId,
                                                loaderFor(*ingress.executor, change.documentId));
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
CrdtDocumentRepositoryImpl::applyChangeToStored(IngressContext &ingress, ChangeEntry change,
                                                std::optional<std::string> orgId,
                                                IdentityCheck check)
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
    auto target = co_await buffer.readForUpdate(change.documentId,
                                                loaderFor(*ingress.executor, change.documentId));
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

Result<ChangeEntry> CrdtDocumentRepositoryImpl::rowToChangeEntry(const DbChangeLogEntry &row,
                                                                 const DbDocument *document)
{
    const auto json = BoundedJson::parse(row.operation);
    if (!json) {
        // The limit it breaks stays in the support data, for a log line that quotes no content.
        auto failure = Failure::decoding("Change operation is not readable JSON: " +
                                         json.failure().message().value_or(""));
        if (const auto *limit = json.failure().supportData())
            failure = failure.withSupportData(*limit);
        return failure;
    }
    if (!json->is_object())
        return Failure::decoding("Change operation is not a JSON object: " + row.operation);
    auto operation = CrdtOperation::fromJson(*json);
    if (!operation)
        return operation.failure();
    auto hlc = Hlc::parse(row.hlc);
    if (!hlc)
        return hlc.failure();
    auto createdAt = Hlc::parse(document ? document->createdHlc : row.hlc);
    if (!createdAt)
        return createdAt.failure();
    const bool child = document && isChildDocumentType(row.documentType);
    return ChangeEntry{.hlc = std::move(hlc).value(),
                       .createdAt = std::move(createdAt).value(),
                       .ownerId = document ? document->ownerId.value_or("") : std::string{},
                       .documentId = row.documentId,
                       .documentType = row.documentType,
                       .operation = std::move(operation).value(),
                       .entityId = document ? document->entityId : std::nullopt,
                       .parentDocumentId = child ? document->parentId : std::nullopt,
                       .parentMap = child ? document->parentMap : std::nullopt};
}

QCoro::Task<Result<std::vector<ChangeEntry>>>
CrdtDocumentRepositoryImpl::toChanges(DbExecutor &executor, std::vector<DbChangeLogEntry> rows)
{
    std::vector<std::string> ids;
    std::set<std::string, std::less<>> seen;
    for (const auto &row : rows)
        if (seen.insert(row.documentId).second)
            ids.push_back(row.documentId);
    auto documents = co_await m_dao.getDocumentsByIds(executor, std::move(ids));
    if (!documents)
        co_return documents.failure();
    std::map<std::string, DbDocument, std::less<>> byId;
    for (auto &document : documents.value()) {
        std::string id = document.id;
        byId.insert_or_assign(std::move(id), std::move(document));
    }
    co_return co_await readableChanges(
        executor, std::move(rows), [&byId](const DbChangeLogEntry &row) {
            const auto it = byId.find(row.documentId);
            return rowToChangeEntry(row, it == byId.end() ? nullptr : &it->second);
        });
}

QCoro::Task<Result<std::vector<ChangeEntry>>> CrdtDocumentRepositoryImpl::readableChanges(
    DbExecutor &executor, std::vector<DbChangeLogEntry> rows,
    std::function<Result<ChangeEntry>(const DbChangeLogEntry &)> toChange)
{
    std::vector<ChangeEntry> changes;
    changes.reserve(rows.size());
    std::vector<std::string> unreadable;
    for (const auto &row : rows) {
        auto change = toChange(row);
        if (!change) {
            // One row an older release stored past today's limits must not keep the rest of
            // the log from every peer. It stays as stored, marked, and is read past from now on.
            m_log.warning("Change-log row " + std::to_string(row.id) + " of document " +
                          row.documentId + " (" + std::to_string(row.operation.size()) +
                          " bytes) does not read (" + unreadableReason(change.failure()) +
                          "); it is quarantined and sent to no peer");
            if (!row.quarantinedAt)
                unreadable.push_back(row.hlc + '\0' + row.documentId);
            continue;
        }
        changes.push_back(std::move(change).value());
    }
    if (!unreadable.empty()) {
        std::weak_ptr<const bool> alive = m_alive;
        auto marked = co_await m_quarantine.markChangesQuarantined(
            executor, std::move(unreadable), std::string{unreadableChangeReason});
        if (alive.expired())
            co_return storeClosed();
        // The rows are left out all the same; the next read that meets them marks them again.
        if (!marked)
            m_log.warning("Unreadable change-log rows not marked quarantined", marked.failure());
    }
    co_return changes;
}

QCoro::Task<Result<std::vector<ChangeEntry>>>
CrdtDocumentRepositoryImpl::getChangesSince(std::map<std::string, Hlc> versionVector,
                                            std::optional<std::string> orgId)
{
    IngressContext direct{&m_dao.db(), nullptr};
    co_return co_await getChangesSince(direct, std::move(versionVector), std::move(orgId));
}

QCoro::Task<Result<std::vector<ChangeEntry>>>
CrdtDocumentRepositoryImpl::getChangesByKeys(std::vector<std::string> keys)
{
    if (keys.empty())
        co_return std::vector<ChangeEntry>{};
    auto rows = co_await m_dao.getChangesByKeys(m_dao.db(), std::move(keys));
    if (!rows)
        co_return rows.failure();
    co_return co_await toChanges(m_dao.db(), std::move(rows).value());
}

QCoro::Task<Result<std::map<std::string, std::optional<std::string>>>>
CrdtDocumentRepositoryImpl::getOrgIdsForDocuments(std::vector<std::string> documentIds)
{
    co_return co_await m_dao.getOrgIdsForDocuments(m_dao.db(), std::move(documentIds));
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::writeOutIfActive(IngressContext &ingress)
{
    if (isActive(ingress.buffer) && ingress.buffer->hasWrites())
        co_return co_await writeOut(*ingress.executor, *ingress.buffer);
    co_return Result<void>{};
}

QCoro::Task<Result<std::vector<CrdtDocument>>>
CrdtDocumentRepositoryImpl::getAllDocuments(IngressContext &ingress)
{
    std::weak_ptr<const bool> alive = m_alive;
    auto written = co_await writeOutIfActive(ingress);
    if (!written)
        co_return written.failure();
    if (alive.expired())
        co_return storeClosed();
    auto rows = co_await m_dao.getAllDocuments(*ingress.executor);
    if (!rows)
        co_return rows.failure();
    if (alive.expired())
        co_return storeClosed();
    co_return decodeReadableRows(rows.value(), m_log);
}

QCoro::Task<Result<std::vector<ChangeEntry>>>
CrdtDocumentRepositoryImpl::getChangesSince(IngressContext &ingress,
                                            std::map<std::string, Hlc> versionVector,
                                            std::optional<std::string> orgId)
{
    std::weak_ptr<const bool> alive = m_alive;
    auto written = co_await writeOutIfActive(ingress);
    if (!written)
        co_return written.failure();
    if (alive.expired())
        co_return storeClosed();
    auto rows = co_await m_dao.getChangesSince(*ingress.executor, std::move(versionVector),
                                               std::move(orgId));
    if (!rows)
        co_return rows.failure();
    if (alive.expired())
        co_return storeClosed();
    co_return co_await toChanges(*ingress.executor, std::move(rows).value());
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
    std::weak_ptr<const bool> alive = m_alive;
    auto written = co_await writeOutIfActive(ingress);
    if (!written)
        co_return written;
    if (alive.expired())
        co_return storeClosed();
    co_return co_await m_quarantine.markChangesQuarantined(*ingress.executor, std::move(keys),
                                                           std::nullopt);
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::insertIngressQuarantinedChange(
    IngressContext &ingress, std::string documentId, std::string documentType, std::string hlc,
    std::string nodeId, std::string operation, std::optional<std::string> orgId)
{
    std::weak_ptr<const bool> alive = m_alive;
    auto written = co_await writeOutIfActive(ingress);
    if (!written)
        co_return written;
    if (alive.expired())
        co_return storeClosed();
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
    auto outcome = std::make_shared<RejectedDiscard>(RejectedDiscard::none);
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [this, documentId = std::move(documentId), nodeId = std::move(nodeId),
         outcome](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        auto discarded = co_await m_quarantine.discardRejectedOwnChanges(tx, documentId, nodeId);
        if (!discarded)
            co_return discarded.failure();
        *outcome = discarded.value();
        if (*outcome != RejectedDiscard::rebuild)
            co_return Result<void>{};
        auto rebuilt = co_await rematerializeCrdtDocumentFromChangeLog(m_dao, tx, documentId);
        if (!rebuilt)
            co_return rebuilt.failure();
        co_return Result<void>{};
    };
    auto done = co_await m_dao.db().transaction<void>(std::move(body));
    if (!done)
        co_return done.failure();
    co_return RejectedDiscard(*outcome);
}

Result<ChangeEntry> CrdtDocumentRepositoryImpl::pendingChangeEntry(const DbChangeLogEntry &row,
                                                                   const CrdtDocument *document)
{
    auto change = rowToChangeEntry(row, nullptr);
    if (!change || !document)
        return change;
    // Identity and placement as the stored document has them.
    ChangeEntry &entry = change.value();
    entry.createdAt = document->meta.createdAt;
    entry.ownerId = document->meta.ownerId;
    entry.entityId = document->meta.entityId;
    entry.parentDocumentId = document->meta.parentDocumentId;
    entry.parentMap = document->meta.parentMap;
    return change;
}

QCoro::Task<Result<std::vector<ChangeEntry>>>
CrdtDocumentRepositoryImpl::localChangesBeyondSnapshot(DbExecutor &executor,
                                                       std::optional<Hlc> frontier,
                                                       std::string localNodeId, std::string orgId)
{
    auto rows = co_await m_dao.localChangesBeyondSnapshot(executor, std::move(frontier),
                                                          std::move(localNodeId), std::move(orgId));
    if (!rows)
        co_return rows.failure();
    if (rows.value().empty())
        co_return std::vector<ChangeEntry>{};
    std::vector<std::string> ids;
    std::set<std::string, std::less<>> seen;
    for (const auto &row : rows.value())
        if (seen.insert(row.documentId).second)
            ids.push_back(row.documentId);
    auto stored = co_await m_dao.getDocumentsByIds(executor, std::move(ids));
    if (!stored)
        co_return stored.failure();
    // An own change of a document that does not decode is replayed from the change alone.
    std::map<std::string, CrdtDocument, std::less<>> documents;
    for (auto &document : decodeReadableRows(stored.value(), m_log)) {
        std::string id = document.id;
        documents.insert_or_assign(std::move(id), std::move(document));
    }
    // An own row that does not read (likely past the frontier: the cloud never received it) is
    // left out and marked as every read of the log does; the install goes on with the rest.
    co_return co_await readableChanges(
        executor, std::move(rows).value(), [&documents](const DbChangeLogEntry &row) {
            const auto it = documents.find(row.documentId);
            return pendingChangeEntry(row, it == documents.end() ? nullptr : &it->second);
        });
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::replayLocalChange(DbExecutor &executor,
                                                                        ChangeEntry change,
                                                                        std::string orgId)
{
    IngressContext direct{&executor, nullptr};
    auto stored = co_await getDocument(direct, change.documentId);
    if (!stored)
        co_return stored.failure();
    CrdtDocument document = [&] {
        if (stored.value())
            return std::move(*stored.value());
        CrdtMeta meta;
        meta.createdAt = change.createdAt;
        meta.updatedAt = Hlc{};
        meta.entityId = change.entityId;
        meta.ownerId = change.ownerId;
        meta.parentDocumentId = change.parentDocumentId;
        meta.parentMap = change.parentMap;
        return CrdtDocument(change.documentId, std::move(meta), change.documentType);
    }();
    auto applied = applyCrdtOperationInPlace(document, change);
    if (!applied)
        co_return applied;
    auto merged = co_await mergeDocumentAndAppendChange(direct, std::move(document),
                                                        std::move(change), std::move(orgId));
    if (!merged)
        co_return merged.failure();
    co_return Result<void>{};
}

QCoro::Task<Result<std::int64_t>> CrdtDocumentRepositoryImpl::installSnapshotBaseline(
    std::string serverHash, VersionVector frontier, std::string localNodeId, std::string orgId,
    std::int64_t sourceGeneration, nlohmann::ordered_json documentEntries)
{
    auto decoded = co_await SnapshotBaselineDecoder::decodeBaseline(std::move(documentEntries));
    if (!decoded)
        co_return decoded.failure();
    auto checked = SnapshotBaselineDecoder::verifyChecksum(serverHash, decoded.value().hash);
    if (!checked)
        co_return checked.failure();
    auto bundles = std::make_shared<std::vector<SnapshotRowBundle>>();
    bundles->reserve(decoded.value().documents.size());
    for (auto &document : decoded.value().documents) {
        auto row = CrdtDao::documentRow(document.document, orgId, document.canonicalJson);
        if (!row)
            co_return row.failure();
        bundles->push_back(SnapshotRowBundle{std::move(document.canonicalJson),
                                             std::move(row).value(), document.document.type});
    }
    const std::int64_t stateBytes = decoded.value().stateBytes;
    auto kept = std::make_shared<std::int64_t>(0);
    std::function<QCoro::Task<Result<void>>(DbTransaction &)> body =
        [this, serverHash = std::move(serverHash), frontier = std::move(frontier),
         localNodeId = std::move(localNodeId), orgId = std::move(orgId), sourceGeneration,
         stateBytes, bundles, kept](DbTransaction &tx) -> QCoro::Task<Result<void>> {
        std::optional<Hlc> ownFrontier;
        if (const Hlc *stamp = frontier.find(localNodeId))
            ownFrontier = *stamp;
        auto own = co_await localChangesBeyondSnapshot(tx, ownFrontier, localNodeId, orgId);
        if (!own)
            co_return own.failure();
        auto cleared = co_await m_dao.clearReplicaForOrg(tx, orgId);
        if (!cleared)
            co_return cleared;
        std::vector<std::string> ids;
        ids.reserve(bundles->size());
        for (const auto &bundle : *bundles)
            ids.push_back(bundle.document.id);
        // What is left under these ids after the clear belongs to another organisation (or to
        // none). Another organisation's document is never written over by this one's baseline.
        auto owners = co_await m_dao.getOrgIdsForDocuments(tx, std::move(ids));
        if (!owners)
            co_return owners.failure();
        std::vector<SnapshotRowBundle> accepted;
        accepted.reserve(bundles->size());
        for (auto &bundle : *bundles) {
            const auto owner = owners.value().find(bundle.document.id);
            if (owner != owners.value().end() && owner->second && !owner->second->empty() &&
                *owner->second != orgId) {
                m_log.warning("Snapshot baseline of " + orgId + " refuses document " +
                              bundle.document.id + ": it belongs to another organisation");
                continue;
            }
            accepted.push_back(std::move(bundle));
        }
        VersionVector generationFrontier = frontier;
        auto generation = co_await m_snapshots.beginSnapshotGeneration(
            tx, std::move(generationFrontier), orgId, serverHash, sourceGeneration, stateBytes);
        if (!generation)
            co_return generation.failure();
        auto written =
            co_await m_snapshots.writeSnapshotBaseline(tx, std::move(accepted), generation.value());
        if (!written)
            co_return written;
        for (auto &change : own.value()) {
            auto replayed = co_await replayLocalChange(tx, std::move(change), orgId);
            if (!replayed)
                co_return replayed;
        }
        VersionVector storedFrontier = frontier;
        auto persisted = co_await m_snapshots.persistSnapshotFrontier(
            tx, orgId, std::move(storedFrontier), sourceGeneration);
        if (!persisted)
            co_return persisted;
        auto ready = co_await m_snapshots.markSnapshotReady(tx, generation.value());
        if (!ready)
            co_return ready;
        *kept = static_cast<std::int64_t>(own.value().size());
        co_return Result<void>{};
    };
    auto done = co_await m_dao.db().transaction<void>(std::move(body));
    if (!done)
        co_return done.failure();
    co_return std::int64_t(*kept);
}

QCoro::Task<Result<std::int64_t>>
CrdtDocumentRepositoryImpl::snapshotGenerationForOrg(std::string orgId)
{
    co_return co_await m_snapshots.latestSnapshotGenerationForOrg(m_dao.db(), std::move(orgId));
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::wipeLocalState()
{
    IngressContext direct{&m_dao.db(), nullptr};
    co_return co_await wipeLocalState(direct);
}

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::wipeLocalState(IngressContext &ingress)
{
    auto written = co_await writeOutIfActive(ingress);
    if (!written)
        co_return written;
    auto wiped = co_await m_dao.wipeAll(*ingress.executor);
    if (wiped && isActive(ingress.buffer))
        ingress.buffer->forgetStoredPlacements();
    co_return wiped;
}

QCoro::Task<Result<std::vector<SyncHoleState>>>
CrdtDocumentRepositoryImpl::recordSyncHoles(IngressContext &ingress, std::vector<SyncHole> holes,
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

QCoro::Task<Result<void>> CrdtDocumentRepositoryImpl::resolveSyncHoles(IngressContext &ingress,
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

QCoro::Task<Result<bool>> CrdtDocumentRepositoryImpl::mayHaveSyncHoles(IngressContext &ingress,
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
