/*
 * Answers document reads for one job on the database thread and adds the change-log statements of
 * a local write to the same connection. A read goes from the stored row to its decoding and, when
 * that fails, to a recovery whose outcome is remembered for the rest of the job. A local write
 * answers its own document from memory and leaves other ids to the plain reads. Its statements run
 * as batches, and what they touched joins the caller's table set only after the batch succeeded.
 */
#include "data/repositories/crdt/local_write_transaction.h"

#include "core/log/zavro_logger.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "data/services/zavro_db/dao/crdt_document_rebuild.h"
#include "data/services/zavro_db/db_connection.h"

#include <utility>

namespace zavro {

void DocumentReads::logNotes(const ZavroLogger &log, const std::vector<Note> &notes)
{
    for (const auto &note : notes) {
        if (note.warning)
            log.warning(note.message);
        else
            log.info(note.message);
    }
}

Result<std::optional<CrdtDocument>> ConnectionDocumentReads::document(const std::string &id)
{
    // Two kinds of "no row" are kept apart: a failed query is passed on as a failure, while a
    // missing row is a successful read of nothing.
    auto row = CrdtDao::documentRowOf(m_connection, id);
    if (!row)
        return row.failure();
    if (!row.value())
        return std::optional<CrdtDocument>{};
    auto decoded = CrdtDao::decodeDocument(*row.value());
    if (decoded)
        return std::optional<CrdtDocument>{std::move(decoded).value()};
    // Looked up only after decoding failed, so a row that reads again wins over the remembered
    // answer. That answer may itself be a failure.
    if (const auto known = m_recovered.find(id); known != m_recovered.end())
        return known->second;
    // Routes are decided from the document a write would work from, so that one state past
    // today's limits does not stop every change routed through it.
    auto recovered = recoverUnreadableState(m_connection, id, decoded.failure());
    // A recovery that fails outright is not remembered, so the next read of this id tries again.
    if (!recovered)
        return recovered.failure();
    // Starts as the failure and is replaced when a document was rebuilt; either outcome is stored
    // below.
    Result<std::optional<CrdtDocument>> answer =
        Failure::decoding("Stored state of document " + id +
                          " does not read, and nothing readable in its log rebuilds it");
    if (recovered.value().document) {
        noteWarning(std::move(recovered.value().note));
        answer = std::optional<CrdtDocument>{std::move(recovered.value().document)};
    }
    return m_recovered.insert_or_assign(id, std::move(answer)).first->second;
}

Result<std::map<std::string, std::optional<std::string>>>
ConnectionDocumentReads::orgIds(const std::vector<std::string> &documentIds)
{
    return CrdtDao::orgIdsOf(m_connection, documentIds);
}

LocalWriteTransaction::LocalWriteTransaction(DbConnection &connection, const CrdtDocument &written,
                                             TableSet &writes)
    : ConnectionDocumentReads(connection), m_written(written), m_writes(writes)
{}

Result<std::optional<CrdtDocument>> LocalWriteTransaction::document(const std::string &id)
{
    if (id == m_written.id)
        return std::optional<CrdtDocument>{m_written};
    return ConnectionDocumentReads::document(id);
}

Result<void> LocalWriteTransaction::appendLocalChanges(const std::vector<ChangeEntry> &changes,
                                                       const std::optional<std::string> &orgId)
{
    // Returning here keeps an empty write from running a batch or announcing any key.
    if (changes.empty())
        return Result<void>{};
    DbBatch batch;
    const TableSet keys = CrdtDao::addLocalChanges(batch, changes, orgId);
    auto written = batch.execute(m_connection);
    if (!written)
        return written.failure();
    // Reached only after the batch ran, so a failed one announces nothing.
    m_writes.insert(written.value().begin(), written.value().end());
    m_writes.insert(keys.begin(), keys.end());
    return Result<void>{};
}

Result<std::int64_t>
LocalWriteTransaction::reassignDocumentOrg(const std::string &documentId,
                                           const std::optional<std::string> &orgId)
{
    // The batch does not report this number, so it is read first, on the same connection.
    auto moved = CrdtDao::changeLogRowCount(m_connection, documentId);
    if (!moved)
        return moved.failure();
    DbBatch batch;
    CrdtDao::addOrgReassignment(batch, documentId, orgId);
    auto written = batch.execute(m_connection);
    if (!written)
        return written.failure();
    m_writes.insert(written.value().begin(), written.value().end());
    return moved.value();
}

} // namespace zavro
