/*
 * Finds the organisation for a local write and then appends the write's changes under it. Both
 * steps go through the context the hook receives, and a failed lookup returns before anything is
 * appended.
 */
#include "data/repositories/crdt/change_log_persist_hook.h"

namespace zavro {

namespace {

QCoro::Task<Result<void>> appendUnderDerivedOrg(LocalWriteContext &context,
                                                std::vector<ChangeEntry> changes)
{
    // Needed before front(), which is undefined on an empty vector; a write without changes
    // succeeds with no lookup.
    if (changes.empty())
        co_return Result<void>{};
    // One write touches one document, so its first change names it and its parent.
    const ChangeEntry &first = changes.front();
    std::vector<std::string> ids{first.documentId};
    if (first.parentDocumentId && !first.parentDocumentId->empty())
        ids.push_back(*first.parentDocumentId);
    auto orgs = co_await context.repository.getOrgIdsForDocuments(context, ids);
    if (!orgs)
        co_return orgs.failure();
    std::optional<std::string> orgId;
    // The order of ids decides: the document's own organisation wins over its parent's. An id that
    // is absent, has no organisation or has an empty one falls through to the next.
    for (const auto &id : ids) {
        const auto it = orgs.value().find(id);
        if (it != orgs.value().end() && it->second && !it->second->empty()) {
            orgId = it->second;
            break;
        }
    }
    co_return co_await context.repository.appendLocalChanges(context, std::move(changes),
                                                             std::move(orgId));
}

} // namespace

PersistHook changeLogPersistHook()
{
    return [](LocalWriteContext &context, std::vector<ChangeEntry> changes) {
        return appendUnderDerivedOrg(context, std::move(changes));
    };
}

} // namespace zavro
