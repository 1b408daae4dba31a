/*
 * Offers the rest of the app a view of the refused own changes and the operations on them, on top
 * of the quarantine marks in the change log. Reads and marks go to the quarantine DAO on the
 * database of the CRDT DAO, while discarding goes through the document repository. A single
 * database watch feeds a subject that replays its latest list to the callers. Refusal codes are
 * normalized before they are stored.
 */
#include "data/repositories/sync/rejected_local_changes_repository_impl.h"

#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/services/zavro_db/dao/crdt_dao.h"
#include "domain/features/sync/sync_permission_rejection.h"

namespace zavro {

namespace {

// The last return covers a value outside the enumerators, which the switch lets through.
const char *discardName(RejectedDiscard outcome)
{
    switch (outcome) {
    case RejectedDiscard::none: return "RejectedDiscard.none";
    case RejectedDiscard::rebuild: return "RejectedDiscard.rebuild";
    case RejectedDiscard::removed: return "RejectedDiscard.removed";
    }
    return "RejectedDiscard.none";
}

// Turns a code that normalizes to nothing into an empty text, for the call that takes a plain
// string instead of an optional.
std::string normalized(const std::string &code)
{
    return SyncPermissionRejection::normalize(code).value_or(std::string{});
}

} // namespace

RejectedLocalChangesRepositoryImpl::RejectedLocalChangesRepositoryImpl(
    CrdtDao &crdt, CrdtDocumentRepository &documents, std::function<std::string()> nodeId)
    : m_crdt(crdt), m_documents(documents), m_quarantine(crdt), m_nodeId(std::move(nodeId))
{}

RejectedLocalChangesRepositoryImpl::~RejectedLocalChangesRepositoryImpl()
{
    // The source is cancelled before the subject closes, so that no late row list is added to a
    // closed subject.
    m_source.cancel();
    m_permissionRejected.close();
}

Stream<std::vector<RejectedLocalDocument>> RejectedLocalChangesRepositoryImpl::permissionRejected()
{
    // Connected on first use and kept for the process: every caller shares the one list.
    if (!m_watching) {
        // Set before listening, so a call that comes in while the watch is being set up does not
        // start a second one. The node id is read once here and stays fixed for this watch,
        // whereas the other operations ask for it on each call.
        m_watching = true;
        m_source = m_quarantine.watchRejectedOwnDocuments(m_nodeId())
                       .listen(
                           [this](const std::vector<RejectedOwnDocument> &rows) {
                               std::vector<RejectedLocalDocument> documents;
                               documents.reserve(rows.size());
                               for (const auto &row : rows)
                                   documents.push_back(RejectedLocalDocument{
                                       row.documentId, row.documentType, row.reason,
                                       row.rejectedChanges, row.hasAcceptedChanges});
                               // A change in the log can yield the same list again; listeners are
                               // spared the repeat. The first list passes even when it is empty,
                               // because the subject holds no value yet.
                               if (m_permissionRejected.hasValue() &&
                                   m_permissionRejected.value() == documents)
                                   return;
                               m_permissionRejected.add(documents);
                           },
                           [this](std::exception_ptr) {
                               // The subject keeps its last list after a failure, and the watch is
                               // not set up again, as the flag stays set.
                               m_log.warning("watching the refused own changes failed");
                           });
    }
    return m_permissionRejected.stream();
}

QCoro::Task<Result<std::vector<std::string>>>
RejectedLocalChangesRepositoryImpl::permissionRejectedKeys()
{
    co_return co_await m_quarantine.rejectedOwnChangeKeys(m_crdt.db(), m_nodeId());
}

QCoro::Task<Result<std::int64_t>>
RejectedLocalChangesRepositoryImpl::countPermissionRejectedChanges()
{
    co_return co_await m_quarantine.countRejectedOwnChanges(m_crdt.db(), m_nodeId());
}

QCoro::Task<Result<void>>
RejectedLocalChangesRepositoryImpl::markRejected(std::vector<std::string> keys,
                                                 std::optional<std::string> code)
{
    // No node id goes along here, unlike in the other calls, so the keys are taken as the caller
    // gives them. A missing code stays missing instead of becoming an empty text.
    co_return co_await m_quarantine.markChangesQuarantined(
        m_crdt.db(), std::move(keys), SyncPermissionRejection::normalize(code));
}

QCoro::Task<Result<std::vector<std::string>>>
RejectedLocalChangesRepositoryImpl::markOwnRejected(std::vector<std::string> keys, std::string code)
{
    // Gives back keys, not just success, so the caller can go on with those the DAO reports.
    co_return co_await m_quarantine.quarantineOwnChanges(m_crdt.db(), std::move(keys), m_nodeId(),
                                                         normalized(code));
}

QCoro::Task<Result<void>>
RejectedLocalChangesRepositoryImpl::liftPermissionRejected(std::vector<std::string> keys)
{
    co_return co_await m_quarantine.liftRejectedOwnChanges(m_crdt.db(), std::move(keys),
                                                           m_nodeId());
}

QCoro::Task<Result<void>> RejectedLocalChangesRepositoryImpl::discard(std::string documentId)
{
    // The id is passed on without a move because the log line below still needs it. A failure
    // returns before anything is logged.
    auto outcome = co_await m_documents.discardRejectedOwnDocument(documentId, m_nodeId());
    if (!outcome)
        co_return outcome.failure();
    m_log.info("discarded refused changes of " + documentId + ": " + discardName(outcome.value()));
    co_return Result<void>{};
}

} // namespace zavro
