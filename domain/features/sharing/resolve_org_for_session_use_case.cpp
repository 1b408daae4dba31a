/*
 * Finds a session's organisation in two hops: the session document names an entity, and the
 * signed-in account's memberships map that entity to an organisation. The account state is read
 * both before and after the awaited document read, and the later reading decides. Any gap on the
 * way ends in none.
 */
#include "domain/features/sharing/resolve_org_for_session_use_case.h"

#include "domain/crdt/document_repository.h"
#include "domain/features/account/auth_state_repository.h"

#include <utility>

namespace zavro {

ResolveOrgForSessionUseCase::ResolveOrgForSessionUseCase(
    std::shared_ptr<DocumentRepository> documents, std::shared_ptr<AuthStateRepository> auth)
    : m_documents(std::move(documents)), m_auth(std::move(auth))
{}

QCoro::Task<std::optional<std::string>> ResolveOrgForSessionUseCase::call(std::string sessionId)
{
    // Copies: the use case is made per lookup and may be gone before the read answers.
    const auto documents = m_documents;
    const auto auth = m_auth;
    const auto logger = m_logger;
    if (!auth->current())
        co_return std::nullopt;
    auto reading = documents->getDocument(sessionId);
    auto document = co_await std::move(reading);
    if (!document) {
        logger.warning("reading the session document " + sessionId + " failed", document.failure());
        co_return std::nullopt;
    }
    if (!*document) {
        logger.info("no local session document for " + sessionId);
        co_return std::nullopt;
    }
    // A missing and an empty entity id are treated alike; an empty one must not go on to match a
    // membership whose own id is empty.
    const auto entityId = (*document)->meta.entityId.value_or(std::string());
    if (entityId.empty())
        co_return std::nullopt;
    // Re-read: the account may have signed out or changed while the document was read.
    const auto state = auth->current();
    if (!state)
        co_return std::nullopt;
    for (const auto &membership : state->session.entityMemberships) {
        // A matching membership without an organisation is passed over and the search goes on:
        // with (t1, none) and (t1, o9), entity t1 gives o9.
        if (membership.entityId == entityId && membership.orgId && !membership.orgId->empty()) {
            std::string orgId = *membership.orgId;
            co_return orgId;
        }
    }
    logger.info("no membership maps entity " + entityId + " to an org");
    co_return std::nullopt;
}

} // namespace zavro
