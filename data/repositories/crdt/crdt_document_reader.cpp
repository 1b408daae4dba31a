/*
 * Fetches stored documents through the DAO, decodes their rows and turns row queries into live
 * document streams. A single read fetches the row, decodes it and, if the caller allows, recovers
 * a state that does not decode on the database thread. A coroutine that needs the reader again
 * after a wait takes a lifetime token first and tests it before touching members. Jobs for the
 * database thread own their data and bring log notes back to the main thread. Live queries are
 * keyed by kind and arguments, so that equal queries meet in one shared run.
 */
#include "data/repositories/crdt/crdt_document_reader.h"

#include "core/stream/stream_combinators.h"
#include "data/repositories/crdt/local_write_transaction.h"
#include "data/services/zavro_db/dao/crdt_document_rebuild.h"
#include "data/services/zavro_db/db_connection.h"

#include <string_view>
#include <utility>

namespace zavro {

std::vector<CrdtDocument>
CrdtDocumentReader::decodeReadable(const std::vector<DbDocument> &rows) const
{
    std::vector<CrdtDocument> documents;
    documents.reserve(rows.size());
    for (const auto &row : rows) {
        auto decoded = CrdtDao::decodeDocument(row);
        if (!decoded) {
            m_log.warning("Leaving out unreadable document " + row.id + ": " +
                          decoded.failure().messageOrKind());
            continue;
        }
        documents.push_back(std::move(decoded).value());
    }
    return documents;
}

IngressWriteBuffer::Loader CrdtDocumentReader::loaderFor(DbExecutor &executor, std::string id)
{
    // Both lambdas keep the executor by reference and the reader by pointer, so the loader must
    // not be used after either is gone; the id is copied into each.
    return {[this, &executor, id]() { return m_dao.getDocument(executor, id); },
            [this, &executor, id](Failure unreadable) {
                return recoverUnreadable(executor, id, std::move(unreadable));
            }};
}

QCoro::Task<Result<std::optional<CrdtDocument>>>
CrdtDocumentReader::recoverUnreadable(DbExecutor &executor, std::string id, Failure unreadable)
{
    std::weak_ptr<const bool> alive = m_lifetime.token();
    // The job owns the id and the failure because it runs on another thread while this coroutine
    // is suspended; the note comes back in the result instead of being logged there.
    std::function<Result<UnreadableStateRecovery>(DbConnection &)> work =
        [id = std::move(id), unreadable = std::move(unreadable)](DbConnection &connection) {
            return recoverUnreadableState(connection, id, unreadable);
        };
    auto recovered = co_await executor.run<UnreadableStateRecovery>(std::move(work));
    // Tested before m_log is used, since that member is gone once the store has ended.
    if (alive.expired())
        co_return StoreLifetime::closed();
    if (!recovered)
        co_return recovered.failure();
    m_log.warning(recovered.value().note);
    co_return std::move(recovered.value().document);
}

QCoro::Task<Result<std::optional<CrdtDocument>>>
CrdtDocumentReader::readStored(DbExecutor &executor, std::string id, bool recover)
{
    std::weak_ptr<const bool> alive = m_lifetime.token();
    auto row = co_await m_dao.getDocument(executor, id);
    if (alive.expired())
        co_return StoreLifetime::closed();
    if (!row)
        co_return row.failure();
    // No row is a success with an empty optional, which callers can tell from a failed read.
    if (!row.value())
        co_return std::optional<CrdtDocument>{};
    auto decoded = CrdtDao::decodeDocument(*row.value());
    if (decoded)
        co_return std::optional<CrdtDocument>{std::move(decoded).value()};
    if (!recover)
        co_return decoded.failure();
    co_return co_await recoverUnreadable(executor, std::move(id), decoded.failure());
}

QCoro::Task<Result<void>> CrdtDocumentReader::readDocuments(DocumentReadJob job)
{
    auto held = std::make_shared<DocumentReadJob>(std::move(job));
    auto notes = std::make_shared<std::vector<DocumentReads::Note>>();
    // The lambda is mutable because it gives up its own reference to the job when it runs, so a
    // second call would find no job.
    std::function<Result<void>(DbConnection &)> work = [held,
                                                        notes](DbConnection &connection) mutable {
        // What the job captured is freed on the main thread, which holds the other reference.
        const auto job = std::exchange(held, nullptr);
        ConnectionDocumentReads reads(connection);
        // The notes are taken whatever the job answers, so warnings from a failed job still reach
        // the log.
        auto done = (*job)(reads);
        *notes = reads.takeNotes();
        return done;
    };
    std::weak_ptr<const bool> alive = m_lifetime.token();
    auto done = co_await m_dao.db().run<void>(std::move(work));
    // The job's answer holds without the store; only its logger went with it.
    if (!alive.expired())
        DocumentReads::logNotes(m_log, *notes);
    co_return done;
}

QCoro::Task<Result<std::optional<CrdtDocument>>> CrdtDocumentReader::getDocument(std::string id)
{
    co_return co_await readStored(m_dao.db(), std::move(id), false);
}

QCoro::Task<Result<std::map<std::string, CrdtDocument>>>
CrdtDocumentReader::getDocuments(std::vector<std::string> ids)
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
        // Ids without a row are missing from the map, so asking for three may give two entries.
        documents.insert_or_assign(row.id, std::move(decoded).value());
    }
    co_return documents;
}

Stream<std::optional<CrdtDocument>> CrdtDocumentReader::watchDocument(std::string id)
{
    // The key is made in its own statement because the next one moves the id, and the evaluation
    // order of arguments is not fixed.
    auto key = SharedDocumentQueries::keyOf("id", {id});
    return map(m_liveQueries.watch(std::move(key), m_dao.watchDocumentRows(std::move(id))),
               [](const std::vector<CrdtDocument> &documents) {
                   return documents.empty() ? std::optional<CrdtDocument>{}
                                            : std::optional<CrdtDocument>{documents.front()};
               });
}

Stream<std::vector<CrdtDocument>>
CrdtDocumentReader::watchDocumentsByType(std::string type, std::optional<std::string> entityId,
                                         bool includeDeleted)
{
    // includeDeleted is part of the key: two watches on the same type and entity, one with deleted
    // documents and one without, end in "deleted too" and "live" and so do not share a run.
    auto key = SharedDocumentQueries::keyOf(
        "type", {type, entityId, std::string_view(includeDeleted ? "deleted too" : "live")});
    return m_liveQueries.watch(
        std::move(key),
        m_dao.watchDocumentsByType(std::move(type), std::move(entityId), includeDeleted));
}

Stream<std::vector<CrdtDocument>>
CrdtDocumentReader::watchDocumentsByParent(std::string parentId,
                                           std::optional<std::string> parentMap)
{
    auto key = SharedDocumentQueries::keyOf("parent", {parentId, parentMap});
    return m_liveQueries.watch(
        std::move(key), m_dao.watchDocumentsByParent(std::move(parentId), std::move(parentMap)));
}

} // namespace zavro
