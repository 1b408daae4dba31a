#include "data/repositories/crdt/crdt_local_writer.h"

#include "core/format/utf8.h"
#include "core/json/bounded_json.h"
#include "crdt/changes/local_changes.h"
#include "crdt/document/document_limits.h"
#include "data/repositories/crdt/local_write_transaction.h"
#include "data/services/zavro_db/dao/crdt_document_rebuild.h"
#include "data/services/zavro_db/db_connection.h"
#include "domain/features/sync/local_write_gate.h"

#include <nlohmann/json.hpp>

#include <string_view>
#include <utility>

namespace zavro {

namespace {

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

void CrdtLocalWriter::setLocalChangeHandlers(DispatchHook dispatch, PersistHook persist)
{
    m_dispatch = std::move(dispatch);
    m_persist = std::move(persist);
}

QCoro::Task<Result<void>> CrdtLocalWriter::upsertDocument(CrdtDocument document)
{
    if (auto refused = refusedIds(document))
        co_return *refused;
    std::string id = document.id;
    co_return co_await writeLocal(m_dao.db(), nullptr, std::move(id),
                                  replacingWith(std::move(document)));
}

QCoro::Task<Result<void>> CrdtLocalWriter::upsertDocument(IngressContext &ingress,
                                                          CrdtDocument document)
{
    if (auto refused = refusedIds(document))
        co_return *refused;
    std::string id = document.id;
    co_return co_await writeLocal(*ingress.executor, ingress.buffer, std::move(id),
                                  replacingWith(std::move(document)));
}

QCoro::Task<Result<void>> CrdtLocalWriter::editDocument(std::string id, DocumentEdit edit)
{
    co_return co_await writeLocal(m_dao.db(), nullptr, std::move(id), std::move(edit));
}

QCoro::Task<Result<void>> CrdtLocalWriter::writeLocal(DbExecutor &executor,
                                                      IngressWriteBuffer *buffer, std::string id,
                                                      DocumentEdit edit)
{
    if (auto refused = refusedId("id", id))
        co_return *refused;
    InFlight inFlight(m_localWritesInFlight);
    std::optional<LocalWriteGate::Entry> gated;
    if (m_gate)
        gated.emplace(m_gate->track());
    if (m_ingress.isActive(buffer) && buffer->hasWrites()) {
        auto written = co_await m_ingress.writeOut(executor, *buffer);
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
    DocumentReads::logNotes(m_log, done.notes);
    if (!done.merged)
        co_return Result<void>{};
    if (m_ingress.isActive(buffer))
        buffer->replaceClean(*done.merged);
    if (m_dispatch && !done.changes.empty()) {
        const CommittedLocalWrite write{done.merged->id, done.merged->type};
        auto dispatched = co_await m_dispatch(write, std::move(done.changes));
        // The write is committed: reporting a failure here would make callers retry and write
        // the document twice, so the dispatch failure is only logged.
        if (!dispatched)
            m_log.warning("dispatch of local changes failed for " + write.documentId + ": " +
                          dispatched.failure().messageOrKind());
    }
    co_return Result<void>{};
}

} // namespace zavro
