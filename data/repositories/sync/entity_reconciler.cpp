/*
 * Compares the stored documents with the signed-in session and writes only the difference:
 * documents move to their entity's organisation, entities gain or lose visibility rows, and absent
 * entity documents are reported and requested. The visibility passes share one rule,
 * entityIdsAllowedToAutoMark, and refuse deleted documents. Their repository calls go through
 * awaitLogged, so a caller tests first whether the engine still exists and then whether the step
 * succeeded. Routing instead builds a complete plan from one read job and writes afterwards. No
 * pass keeps results for the next one; each starts from the session and documents it finds.
 */
#include "data/repositories/sync/entity_reconciler.h"

#include "data/repositories/sync/document_routing.h"

#include "data/repositories/sync/dizuvorare_sync_client.h"
#include "domain/crdt/document_field_reader.h"
#include "domain/documents/document_values.h"
#include "domain/documents/entity/entity_document.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/entity_hub/entity_visibility_repository.h"
#include "domain/features/sync/missing_document_reporter.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zavro {

namespace {

// A name that is absent yields "", so an entity without a name can still be marked visible.
std::string nameOf(const CrdtDocument &document)
{
    return DocumentFieldReader(document).lenientText(EntityKeys::name).value_or("");
}

/// The client's round that asks the cloud for what is now reported missing.
QCoro::Task<> askAgain(std::shared_ptr<DizuvorareSyncClient> client)
{
    // The client is held by value in the coroutine frame, which keeps it alive until the round
    // ends even if the transports drop it meanwhile. The result is discarded because the task is
    // started without anyone waiting for it.
    auto round = co_await client->sendDelta();
    (void)round;
}

} // namespace

EntityReconciler::EntityReconciler(CrdtDocumentRepository &documents, const SyncManagerDeps &deps,
                                   SyncTransports &transports,
                                   MissingDocumentReporter &missingDocuments, TaskSet &tasks,
                                   std::shared_ptr<bool> alive)
    : m_documents(documents), m_deps(deps), m_transports(transports),
      m_missingDocuments(missingDocuments), m_tasks(tasks), m_alive(std::move(alive))
{}

template <typename T>
QCoro::Task<std::optional<Result<T>>> EntityReconciler::awaitLogged(QCoro::Task<Result<T>> step,
                                                                    std::string what)
{
    // The token is copied into the frame before the wait, because `this` may be gone when the step
    // resumes. Reading m_alive afterwards would already touch the reconciler.
    std::weak_ptr<bool> alive = m_alive;
    auto result = co_await std::move(step);
    // This check must come before the logging below, since m_log is a member too.
    if (!alive.lock())
        co_return std::nullopt;
    if (!result)
        m_log.failure(what, false, result.failure());
    // Two layers reach the caller: an empty outer optional means the engine is gone, while a
    // failed inner result was logged and leaves the caller free to go on or stop.
    co_return std::optional<Result<T>>{std::move(result)};
}

std::vector<std::string>
EntityReconciler::entityIdsAllowedToAutoMark(const std::vector<std::string> &entityIds,
                                             const std::optional<std::string> &orgId,
                                             const std::optional<ServerAuthSession> &session)
{
    // The order of the checks matters: signed out allows nothing, even for ids without an
    // organisation.
    if (!session)
        return {};
    // This return also protects the comparison below: with both optionals empty, `sammelOrgId ==
    // orgId` would be true and an absent organisation would pass for the collective one.
    if (!orgId)
        return entityIds;
    // Either sign is enough: the session names the organisation as its collective one, or a claim
    // of that id has the kind "personal_collective".
    const bool collective =
        session->sammelOrgId == orgId ||
        std::any_of(session->orgs.begin(), session->orgs.end(), [&](const OrgClaim &claim) {
            return claim.id == *orgId && claim.kind == "personal_collective";
        });
    if (!collective)
        return entityIds;
    if (!session->personalEntityId)
        return {};
    // The personal entity is returned only if the caller asked about it. With personal entity P in
    // a collective organisation, {A, P} gives {P} and {A} gives {}.
    if (std::find(entityIds.begin(), entityIds.end(), *session->personalEntityId) ==
        entityIds.end())
        return {};
    return {*session->personalEntityId};
}

QCoro::Task<>
EntityReconciler::autoMarkDizuvorareEntitiesVisible(std::vector<std::string> entityIds,
                                                    std::optional<std::string> orgId)
{
    const auto visibility = resolveDep(m_deps.entityVisibility);
    if (!visibility)
        co_return;
    // The allowed ids are worked out once, from the session at the start. A sign-out during the
    // loop does not shorten the list.
    for (const auto &id : entityIdsAllowedToAutoMark(entityIds, orgId, signedInSessionOf(m_deps))) {
        const auto failed = "auto-mark entity visible failed (entityId=" + id + ")";
        auto document = co_await awaitLogged(m_documents.getDocument(id), failed);
        // An empty outer optional ends the whole pass, whereas a failed read, an absent document
        // or a deleted one skips just this id.
        if (!document)
            co_return;
        if (!*document || !document->value() || isDocumentDeleted(*document->value()))
            continue;
        auto name = nameOf(*document->value());
        // A failed marking is logged and the loop goes on with the next id, unlike the sweep and
        // the repair below, which end at their first failed marking.
        if (!co_await awaitLogged(visibility->markVisibleFromDizuvorare(std::move(name), id),
                                  failed))
            co_return;
    }
}

QCoro::Task<> EntityReconciler::reconcileEntityVisibility()
{
    const auto visibility = resolveDep(m_deps.entityVisibility);
    const auto session = signedInSessionOf(m_deps);
    if (!visibility || !session)
        co_return;
    constexpr auto failed = "C3 reconcile sweep failed";
    auto all = co_await awaitLogged(m_documents.getAllDocuments(), failed);
    // A failure in any of the reads ends the sweep, and it is tried again from the start at the
    // next call.
    if (!all || !*all)
        co_return;
    std::vector<CrdtDocument> entities;
    for (auto &document : all->value())
        if (document.type == EntityKeys::type)
            entities.push_back(std::move(document));
    // Without a stored entity the sweep also prunes nothing, so existing visibility rows stay as
    // they are.
    if (entities.empty())
        co_return;
    std::vector<std::string> ids;
    for (const auto &entity : entities)
        ids.push_back(entity.id);
    auto orgs = co_await awaitLogged(m_documents.getOrgIdsForDocuments(ids), failed);
    // Going on without the organisations would make each id look as if it had none, and the rule
    // would then allow entities of a collective organisation.
    if (!orgs || !*orgs)
        co_return;
    const auto &orgOf = orgs->value();
    // The map points into `entities`, so that vector must not grow or be reordered from here on.
    std::map<std::string, const CrdtDocument *> byId;
    for (const auto &entity : entities)
        byId.emplace(entity.id, &entity);
    // One test decides both pruning and back-filling, so a row pruned here cannot be marked again
    // in the same sweep. An id without a stored document is not refused for that: with no
    // organisation known either, it counts as allowed and its row stays.
    const auto allowed = [&](const std::string &id) {
        const auto document = byId.find(id);
        if (document != byId.end() && isDocumentDeleted(*document->second))
            return false;
        std::optional<std::string> org;
        // An empty organisation text counts as none, as it does in the routing below.
        if (const auto it = orgOf.find(id); it != orgOf.end() && it->second && !it->second->empty())
            org = it->second;
        return !entityIdsAllowedToAutoMark({id}, org, session).empty();
    };

    std::set<std::string> visible;
    // The stream serves as a one-time read: what it delivers before the cancel is taken, and if
    // nothing comes, `visible` stays empty and nothing is pruned. The callback writes to a local
    // by reference, so it must not outlive this frame.
    auto visibleIds = visibility->watchVisibleEntityIdsUnfiltered().listen(
        [&visible](const std::set<std::string> &ids) { visible = ids; });
    visibleIds.cancel();
    std::vector<std::string> stale;
    for (const auto &id : visible)
        if (!allowed(id))
            stale.push_back(id);
    if (!stale.empty()) {
        m_log.info("C3 prune: removing " + std::to_string(stale.size()) + " stale visibility rows");
        auto removed = co_await awaitLogged(visibility->removeEntries(stale), failed);
        if (!removed || !*removed)
            co_return;
    }
    // The question covers all stored entities, deleted ones included; `allowed` sorts those out
    // below.
    auto undecided = co_await awaitLogged(visibility->filterUndecided(ids), failed);
    if (!undecided || !*undecided)
        co_return;
    std::vector<std::string> backfill;
    for (const auto &id : undecided->value())
        if (allowed(id))
            backfill.push_back(id);
    if (backfill.empty())
        co_return;
    m_log.info("C3 backfill: marking " + std::to_string(backfill.size()) + " entities visible");
    for (const auto &id : backfill) {
        // `at` relies on the undecided ids being a subset of `ids`, from which byId has its keys.
        auto name = nameOf(*byId.at(id));
        auto marked = co_await awaitLogged(
            visibility->markVisibleFromDizuvorare(std::move(name), id), failed);
        if (!marked || !*marked)
            co_return;
    }
}

bool EntityReconciler::holdsOwnEntity(const std::set<std::string> &entityIds) const
{
    if (entityIds.empty())
        return false;
    const auto session = signedInSessionOf(m_deps);
    if (!session)
        return false;
    // The personal entity is tested on its own because the session carries it apart from the
    // memberships.
    if (session->personalEntityId && entityIds.contains(*session->personalEntityId))
        return true;
    return std::any_of(
        session->entityMemberships.begin(), session->entityMemberships.end(),
        [&](const auto &membership) { return entityIds.contains(membership.entityId); });
}

QCoro::Task<> EntityReconciler::repairAuthenticatedEntityProjection(bool recover)
{
    const auto session = signedInSessionOf(m_deps);
    if (!session)
        co_return;
    // A set, so that a personal entity which is also listed as a membership is requested once.
    std::set<std::string> accountEntities;
    for (const auto &membership : session->entityMemberships)
        accountEntities.insert(membership.entityId);
    if (session->personalEntityId)
        accountEntities.insert(*session->personalEntityId);
    if (accountEntities.empty())
        co_return;
    constexpr auto failed = "authenticated entity visibility repair failed";
    auto all = co_await awaitLogged(m_documents.getAllDocuments(), failed);
    if (!all || !*all)
        co_return;
    // Deleted documents are kept here on purpose: an entity whose deletion is stored is not
    // missing and must not be requested again.
    std::map<std::string, CrdtDocument> found;
    for (auto &document : all->value())
        if (document.type == EntityKeys::type && accountEntities.contains(document.id))
            found.emplace(document.id, std::move(document));
    std::vector<std::string> missing;
    for (const auto &id : accountEntities)
        if (!found.contains(id))
            missing.push_back(id);
    if (!missing.empty()) {
        // Reporting comes before the rounds below, because a round asks for what has been reported
        // by then.
        for (const auto &id : missing)
            m_missingDocuments.reportMissingDocument(id);
        m_log.info("authenticated entity repair: requesting " + std::to_string(missing.size()) +
                   " missing entity document(s) below the sync cursor");
        if (recover) {
            // Collects the organisations in which the missing entities lie. If E1 of organisation
            // O1 is missing and E2 of O2 is stored, just the client for O1 is asked.
            std::set<std::string> targets;
            for (const auto &membership : session->entityMemberships)
                if (membership.orgId &&
                    std::find(missing.begin(), missing.end(), membership.entityId) != missing.end())
                    targets.insert(*membership.orgId);
            // The personal entity is looked for in the collective organisation, which its
            // membership, if there is one, need not name.
            if (session->personalEntityId && session->sammelOrgId &&
                std::find(missing.begin(), missing.end(), *session->personalEntityId) !=
                    missing.end())
                targets.insert(*session->sammelOrgId);
            // If no organisation is known for what is missing, `targets` is empty and all
            // connected clients are asked. The rounds run as tasks and are not awaited, so
            // documents they bring are not part of this pass.
            for (const auto &client : m_transports.connectedCloudClients())
                if (targets.empty() || targets.contains(client->orgId()))
                    m_tasks.start(askAgain(client));
        }
    }
    // Checked only now, so that missing documents are requested even when there is no visibility
    // repository.
    const auto visibility = resolveDep(m_deps.entityVisibility);
    if (!visibility || found.empty())
        co_return;
    std::vector<std::string> ids;
    for (const auto &[id, document] : found)
        ids.push_back(id);
    auto orgs = co_await awaitLogged(m_documents.getOrgIdsForDocuments(ids), failed);
    if (!orgs || !*orgs)
        co_return;
    const auto &orgOf = orgs->value();
    auto undecided = co_await awaitLogged(visibility->filterUndecided(ids), failed);
    if (!undecided || !*undecided)
        co_return;
    for (const auto &id : undecided->value()) {
        const auto &document = found.at(id);
        if (isDocumentDeleted(document))
            continue;
        std::optional<std::string> org;
        if (const auto it = orgOf.find(id); it != orgOf.end() && it->second && !it->second->empty())
            org = it->second;
        // Being a member is not enough: a membership entity in the collective organisation stays
        // undecided unless it is the personal one.
        if (entityIdsAllowedToAutoMark({id}, org, session).empty())
            continue;
        auto name = nameOf(document);
        auto marked = co_await awaitLogged(
            visibility->markVisibleFromDizuvorare(std::move(name), id), failed);
        if (!marked || !*marked)
            co_return;
    }
}

QCoro::Task<Result<void>> EntityReconciler::reconcileDocumentOrgRouting(bool failClosed)
{
    auto moved =
        co_await awaitLogged(moveDocumentsToEntityOrgs(), "document org routing reconcile failed");
    // When the engine went away there is nobody left to act on a failure, so this ends as a
    // success whatever `failClosed` says.
    if (!moved)
        co_return Result<void>{};
    // The failure has been logged by awaitLogged in either case; `failClosed` decides just whether
    // the caller sees it.
    if (!*moved) {
        if (failClosed)
            co_return moved->failure();
        co_return Result<void>{};
    }
    if (moved->value() > 0)
        m_log.info("reconciled org routing for " + std::to_string(moved->value()) + " document(s)");
    co_return Result<void>{};
}

QCoro::Task<Result<std::int64_t>> EntityReconciler::moveDocumentsToEntityOrgs()
{
    using Entry = std::optional<std::string>;
    const auto session = signedInSessionOf(m_deps);
    // Without memberships nothing is moved, so signing out leaves the documents where they are.
    if (!session || session->entityMemberships.empty())
        co_return std::int64_t{0};
    auto all = co_await m_documents.getAllDocuments();
    if (!all)
        co_return all.failure();
    if (all.value().empty())
        co_return std::int64_t{0};
    // Maps a document id to its stored and its wanted organisation. It is shared because the job
    // is moved into the repository while this frame reads the plan after the wait.
    auto plan = std::make_shared<std::map<std::string, std::pair<Entry, Entry>>>();
    // The job owns its documents and session and does not capture `this`, so it depends on nothing
    // of the reconciler while it runs.
    DocumentReadJob job = [plan, documents = std::move(all).value(),
                           session](DocumentReads &reads) -> Result<void> {
        std::map<std::string, Entry> entries;
        std::map<std::string, Entry> entityOrgs;
        for (const auto &document : documents) {
            const auto entity = DocumentRouting::routingEntityId(document);
            if (!entity)
                continue;
            // Each entity is resolved once and then served from `entityOrgs`, however many
            // documents belong to it. An entity without an organisation is remembered as well, as
            // an empty entry.
            auto org = entityOrgs.find(*entity);
            if (org == entityOrgs.end()) {
                auto resolved = DocumentRouting::resolveEntityOrg(reads, *entity, session);
                if (!resolved)
                    return resolved.failure();
                org = entityOrgs.emplace(*entity, std::move(resolved).value()).first;
            }
            // An empty entry is a decision, namely that the document belongs under no
            // organisation. An entity document whose own organisation is unknown gets no entry, so
            // it keeps its stored one unless it inherits from a parent below.
            if (org->second)
                entries.insert_or_assign(document.id, org->second);
            else if (document.type != EntityKeys::type)
                entries.insert_or_assign(document.id, Entry{});
        }
        // Documents without an entry take their parent's, repeated until a pass adds nothing. With
        // C under B under A, listed as C, B, A and A decided, the first pass settles B, the second
        // C, and the third ends it. Parents that form a circle end it too, because a pass goes on
        // only after adding an entry.
        for (bool changed = true; changed;) {
            changed = false;
            for (const auto &document : documents) {
                // A document's own entity wins over what its parent would hand down.
                if (entries.contains(document.id))
                    continue;
                const auto parent = document.meta.parentDocumentId.value_or("");
                const auto at = parent.empty() ? entries.end() : entries.find(parent);
                if (at == entries.end())
                    continue;
                const Entry inherited = at->second;
                entries.insert_or_assign(document.id, inherited);
                changed = true;
            }
        }
        if (entries.empty())
            return Result<void>{};
        std::vector<std::string> ids;
        for (const auto &[id, entry] : entries)
            ids.push_back(id);
        auto stored = reads.orgIds(ids);
        if (!stored)
            return stored.failure();
        for (const auto &[id, entry] : entries) {
            const auto it = stored.value().find(id);
            // No row, an empty optional and an empty text all mean no organisation, so none of
            // them causes a move to "no organisation".
            Entry current = it == stored.value().end() ? Entry{} : it->second;
            if (current && current->empty())
                current.reset();
            if (current != entry)
                plan->insert_or_assign(id, std::make_pair(current, entry));
        }
        return Result<void>{};
    };
    auto read = co_await m_documents.readDocuments(std::move(job));
    if (!read)
        co_return read.failure();
    std::int64_t moves = 0;
    // The moves are separate writes. If one fails, the earlier ones stay, and the next run plans
    // just the rest because it compares with what is stored.
    for (const auto &[id, change] : *plan) {
        auto moved = co_await m_documents.reassignDocumentOrg(id, change.second);
        if (!moved)
            co_return moved.failure();
        ++moves;
    }
    co_return moves;
}

} // namespace zavro
