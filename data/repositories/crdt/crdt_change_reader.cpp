/*
 * Turns change-log rows into change entries by joining each row with what is stored about its
 * document. Reads by version or by key fetch the rows, look up their documents in one query and
 * convert row by row; rows that fail are collected and marked together at the end. Reads within an
 * ingress use its executor throughout. Since the store may end during a wait, a lifetime token is
 * taken beforehand and checked before members are used again.
 */
#include "data/repositories/crdt/crdt_change_reader.h"

#include "core/json/bounded_json.h"
#include "data/services/zavro_db/dao/crdt_document_rebuild.h"

#include <nlohmann/json.hpp>

#include <set>
#include <utility>

namespace zavro {

namespace {

/// Why a stored row does not read, quoting none of it: the JSON limit it breaks when it breaks
/// one, else the kind of the failure.
std::string unreadableReason(const Failure &failure)
{
    // Support data is optional and may have another shape, so each step is checked before the
    // limit's name is read.
    if (const auto *support = failure.supportData(); support && support->is_object())
        if (const auto limit = support->find("jsonLimit");
            limit != support->end() && limit->is_string())
            return "past the JSON limit " + limit->get<std::string>();
    return failure.kindName();
}

} // namespace

// Stops at the first part that does not read: the operation, the change's stamp, then the creation
// stamp. A document with an unreadable creation stamp therefore makes its changes fail too.
Result<ChangeEntry> CrdtChangeReader::rowToChangeEntry(const DbChangeLogEntry &row,
                                                       const DbDocument *document)
{
    const auto json = BoundedJson::parse(row.operation);
    if (!json) {
        // The limit it breaks stays in the support data, for a log line that quotes no content.
        auto failure = Failure::decoding("Change operation is not readable JSON: " +
                                         json.failure().message().value_or(""));
        // The failure built above is a new one, so the support data has to be carried over for
        // unreadableReason to find the limit.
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
    // Without a stored document the change's own stamp stands in for the creation time.
    auto createdAt = Hlc::parse(document ? document->createdHlc : row.hlc);
    if (!createdAt)
        return createdAt.failure();
    // Parent fields are filled only for child document types; for other types they stay empty even
    // if the document row has a parent.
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
CrdtChangeReader::toChanges(DbExecutor &executor, std::vector<DbChangeLogEntry> rows)
{
    std::vector<std::string> ids;
    // Keeps the query free of duplicates while ids stays in first-seen order: rows for a, b, a ask
    // for a and b.
    std::set<std::string, std::less<>> seen;
    for (const auto &row : rows)
        if (seen.insert(row.documentId).second)
            ids.push_back(row.documentId);
    auto documents = co_await m_dao.getDocumentsByIds(executor, std::move(ids));
    if (!documents)
        co_return documents.failure();
    std::map<std::string, DbDocument, std::less<>> byId;
    for (auto &document : documents.value()) {
        // Copied out first, because the document itself is moved into the map by the next
        // statement.
        std::string id = document.id;
        byId.insert_or_assign(std::move(id), std::move(document));
    }
    // The callback refers to byId in this coroutine's frame, which stays alive until the awaited
    // call is done.
    co_return co_await readableChanges(
        executor, std::move(rows), [&byId](const DbChangeLogEntry &row) {
            // A change whose document is not stored is still converted, with a null document.
            const auto it = byId.find(row.documentId);
            return rowToChangeEntry(row, it == byId.end() ? nullptr : &it->second);
        });
}

QCoro::Task<Result<std::vector<ChangeEntry>>> CrdtChangeReader::readableChanges(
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
            // A row that already carries a mark is logged again but not marked twice. The key is
            // the stamp, one zero byte and the document id, so stamp h1 and document d1 give h1,
            // the byte, d1.
            if (!row.quarantinedAt)
                unreadable.push_back(row.hlc + '\0' + row.documentId);
            continue;
        }
        changes.push_back(std::move(change).value());
    }
    // All marks go out in one call after the loop, and a log that reads throughout causes no
    // write.
    if (!unreadable.empty()) {
        std::weak_ptr<const bool> alive = m_lifetime.token();
        auto marked = co_await m_quarantine.markChangesQuarantined(
            executor, std::move(unreadable), std::string{unreadableChangeReason});
        // Checked before the result is, since logging a failed mark uses the member m_log.
        if (alive.expired())
            co_return StoreLifetime::closed();
        // The rows are left out all the same; the next read that meets them marks them again.
        if (!marked)
            m_log.warning("Unreadable change-log rows not marked quarantined", marked.failure());
    }
    co_return changes;
}

QCoro::Task<Result<std::vector<ChangeEntry>>>
CrdtChangeReader::getChangesSince(std::map<std::string, Hlc> versionVector,
                                  std::optional<std::string> orgId)
{
    // Lets the direct read share the ingress path, with the database itself as executor. The
    // context is passed by reference and lives in this frame until the inner read ends.
    IngressContext direct{&m_dao.db(), nullptr};
    co_return co_await getChangesSince(direct, std::move(versionVector), std::move(orgId));
}

QCoro::Task<Result<std::vector<ChangeEntry>>>
CrdtChangeReader::getChangesByKeys(std::vector<std::string> keys)
{
    // No keys means no changes, answered without a query.
    if (keys.empty())
        co_return std::vector<ChangeEntry>{};
    auto rows = co_await m_dao.getChangesByKeys(m_dao.db(), std::move(keys));
    if (!rows)
        co_return rows.failure();
    co_return co_await toChanges(m_dao.db(), std::move(rows).value());
}

QCoro::Task<Result<std::map<std::string, std::optional<std::string>>>>
CrdtChangeReader::getOrgIdsForDocuments(std::vector<std::string> documentIds)
{
    co_return co_await m_dao.getOrgIdsForDocuments(m_dao.db(), std::move(documentIds));
}

QCoro::Task<Result<std::vector<ChangeEntry>>>
CrdtChangeReader::getChangesSince(IngressContext &ingress, std::map<std::string, Hlc> versionVector,
                                  std::optional<std::string> orgId)
{
    // Taken before the first wait; taken later, it could not tell that the store ended during that
    // wait.
    std::weak_ptr<const bool> alive = m_lifetime.token();
    // Must come before the query, or changes still in the buffer would be missing from the answer.
    auto written = co_await m_ingress.writeOutIfActive(ingress);
    if (!written)
        co_return written.failure();
    if (alive.expired())
        co_return StoreLifetime::closed();
    auto rows = co_await m_dao.getChangesSince(*ingress.executor, std::move(versionVector),
                                               std::move(orgId));
    if (!rows)
        co_return rows.failure();
    // The wait for the rows may have outlived the store as well, and toChanges uses m_dao at once.
    if (alive.expired())
        co_return StoreLifetime::closed();
    // Stays on the ingress executor, so the documents are looked up through the same one as the
    // rows.
    co_return co_await toChanges(*ingress.executor, std::move(rows).value());
}

Result<ChangeEntry> CrdtChangeReader::pendingChangeEntry(const DbChangeLogEntry &row,
                                                         const CrdtDocument *document)
{
    // Read without a document row at first, which leaves owner, entity and parent empty and uses
    // the change's stamp as creation time. That is also the final answer when no document is
    // given.
    auto change = rowToChangeEntry(row, nullptr);
    if (!change || !document)
        return change;
    // Identity and placement as the stored document has them.
    ChangeEntry &entry = change.value();
    // Taken over as they stand in the metadata: unlike rowToChangeEntry, this does not ask whether
    // the type is a child type before setting the parent fields.
    entry.createdAt = document->meta.createdAt;
    entry.ownerId = document->meta.ownerId;
    entry.entityId = document->meta.entityId;
    entry.parentDocumentId = document->meta.parentDocumentId;
    entry.parentMap = document->meta.parentMap;
    return change;
}

} // namespace zavro
