#include "data/repositories/sync/sync_manager_impl.h"

#include "data/repositories/sync/dizuvorare_sync_client.h"
#include "data/repositories/sync/recorder_sync_client.h"
#include "data/services/zavro_db/account_local_state_store.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/box/recorder_trust.h"
#include "domain/features/sync/local_write_gate.h"
#include "domain/features/sync/missing_document_reporter.h"
#include "domain/features/sync/recorder_pull_hint_notifier.h"

#include <algorithm>

namespace zavro {

namespace {

std::optional<std::string> nonEmpty(const std::optional<std::string> &text)
{
    if (text && !text->empty())
        return text;
    return std::nullopt;
}

std::optional<std::string>
storedOrgOf(const std::map<std::string, std::optional<std::string>> &orgs, const std::string &id)
{
    const auto it = orgs.find(id);
    return it == orgs.end() ? std::nullopt : nonEmpty(it->second);
}

Failure tenantFailure(const std::string &documentType, const std::string &documentId)
{
    return Failure::make(FailureKind::Unknown,
                         "Cannot resolve tenant org for " + documentType + " " + documentId);
}

/// The operation's class name, as the latency log writes it.
const char *operationClassName(const CrdtOperation &operation)
{
    static constexpr const char *names[] = {
        "FieldSetOperation", "FlagSetOperation",   "SetAddOperation",   "SetRemoveOperation",
        "MapPutOperation",   "MapRemoveOperation", "AddSetAddOperation"};
    const auto index = operation.kind().index();
    return index < std::size(names) ? names[index] : "UnknownOperation";
}

const char *flag(bool value)
{
    return value ? "true" : "false";
}

/// What a hook answers once the engine is gone: the write rolls back rather than lose its log.
QCoro::Task<Result<void>> engineGone()
{
    co_return Failure::notAvailable("SyncManager");
}

const RecorderTrust &noTrust()
{
    static const UntrustedRecorders untrusted;
    return untrusted;
}

} // namespace

/// Reads through the document repository, inside a local write's transaction when there is one.
struct SyncManagerImpl::DocumentAccess
{
    CrdtDocumentRepository *repository = nullptr;
    LocalWriteContext *local = nullptr;
};

struct SyncManagerImpl::CloudLink
{
    std::shared_ptr<DizuvorareSyncClient> client;
    Subscription state;
    Subscription activity;
};

namespace {

QCoro::Task<Result<std::optional<CrdtDocument>>>
readDocument(CrdtDocumentRepository *repository, LocalWriteContext *local, std::string id)
{
    if (local) {
        IngressContext inTransaction{&local->transaction, nullptr};
        co_return co_await repository->getDocument(inTransaction, std::move(id));
    }
    co_return co_await repository->getDocument(std::move(id));
}

QCoro::Task<Result<std::map<std::string, std::optional<std::string>>>>
readOrgs(CrdtDocumentRepository *repository, LocalWriteContext *local, std::vector<std::string> ids)
{
    if (local)
        co_return co_await repository->getOrgIdsForDocuments(*local, std::move(ids));
    co_return co_await repository->getOrgIdsForDocuments(std::move(ids));
}

} // namespace

SyncManagerImpl::SyncManagerImpl(CrdtDocumentRepository &documents, SyncManagerDeps deps,
                                 RecorderDiscoveryFactory recorderDiscovery, LocalWriteGate &gate,
                                 MissingDocumentReporter &missingDocuments,
                                 std::function<std::string()> nodeIdProvider)
    : m_documents(documents), m_deps(std::move(deps)),
      m_recorderDiscoveryFactory(std::move(recorderDiscovery)), m_gate(gate),
      m_missingDocuments(missingDocuments), m_nodeIdProvider(std::move(nodeIdProvider))
{}

SyncManagerImpl::~SyncManagerImpl()
{
    *m_alive = false;
    m_tasks.close();
    m_authSubscription.cancel();
    m_pullHintSubscription.cancel();
    m_clockHoldSubscriptions.clear();
    m_recorderStateSubscription.cancel();
    m_recorderActivitySubscription.cancel();
    m_recorderRejectionSubscription.cancel();
    m_cloud.clear();
    m_syncState.close();
    m_recorderState.close();
    m_dizuvorareState.close();
}

// --- start -------------------------------------------------------------------------------------

QCoro::Task<> SyncManagerImpl::initialize()
{
    if (m_started)
        co_return;
    m_started = true;
    if (m_nodeIdProvider) {
        auto id = m_nodeIdProvider();
        if (!id.empty())
            m_nodeId = std::move(id);
    }
    if (m_recorderDiscoveryFactory)
        m_recorderDiscovery = m_recorderDiscoveryFactory();
    // Whether the box relays the full set follows the signed-in account.
    if (const auto auth = resolve(m_deps.authStates))
        m_authSubscription =
            auth->watch().listen([this](const std::optional<AuthState> &) { updateSyncState(); });
    if (const auto hints = resolve(m_deps.pullHints)) {
        m_pullHintSubscription = hints->hints().listen([this](const RecorderPullHint &) {
            if (m_recorder && recorderConnected() && relayScope() != RecorderRelayScope::Community)
                m_tasks.start(helloOnPullHint(m_recorder));
        });
    }
    co_return;
}

QCoro::Task<> SyncManagerImpl::helloOnPullHint(std::shared_ptr<RecorderSyncClient> client)
{
    std::weak_ptr<bool> alive = m_alive;
    auto hello = co_await client->sendHello();
    if (!hello && alive.lock() && *alive.lock())
        m_log.failure("hello on a pull hint failed", hello.failure().isExpected(), hello.failure());
}

void SyncManagerImpl::installLocalChangeHandlers()
{
    std::weak_ptr<bool> alive = m_alive;
    DispatchHook dispatch = [this,
                             alive](const CommittedLocalWrite &,
                                    std::vector<ChangeEntry> changes) -> QCoro::Task<Result<void>> {
        if (!alive.lock())
            return engineGone();
        return dispatchLocalChanges(std::move(changes));
    };
    PersistHook persist = [this,
                           alive](LocalWriteContext &context,
                                  std::vector<ChangeEntry> changes) -> QCoro::Task<Result<void>> {
        if (!alive.lock())
            return engineGone();
        return persistLocalChanges(context, std::move(changes));
    };
    m_documents.setLocalChangeHandlers(std::move(dispatch), std::move(persist));
}

std::optional<ServerAuthSession> SyncManagerImpl::signedInSession() const
{
    const auto auth = resolve(m_deps.authStates);
    if (!auth)
        return std::nullopt;
    const auto state = auth->current();
    if (!state)
        return std::nullopt;
    return state->session;
}

// --- persist -----------------------------------------------------------------------------------

QCoro::Task<Result<void>> SyncManagerImpl::persistLocalChanges(LocalWriteContext &context,
                                                               std::vector<ChangeEntry> changes)
{
    if (changes.empty())
        co_return Result<void>{};
    const auto session = signedInSession();
    const DocumentAccess access{&m_documents, &context};
    // A local write touches one document; a list spanning several is stored per document, each
    // decided by its first change.
    const bool oneDocument =
        std::all_of(changes.begin(), changes.end(), [&](const ChangeEntry &change) {
            return change.documentId == changes.front().documentId;
        });
    if (oneDocument)
        co_return co_await persistDocumentChanges(access, std::move(changes), session);
    std::vector<std::vector<ChangeEntry>> groups;
    for (auto &change : changes) {
        auto it = std::find_if(groups.begin(), groups.end(), [&](const auto &group) {
            return group.front().documentId == change.documentId;
        });
        if (it == groups.end())
            groups.push_back({std::move(change)});
        else
            it->push_back(std::move(change));
    }
    for (auto &group : groups) {
        auto stored = co_await persistDocumentChanges(access, std::move(group), session);
        if (!stored)
            co_return stored;
    }
    co_return Result<void>{};
}

QCoro::Task<Result<void>>
SyncManagerImpl::persistDocumentChanges(DocumentAccess access, std::vector<ChangeEntry> changes,
                                        std::optional<ServerAuthSession> session)
{
    const ChangeEntry &first = changes.front();
    const std::string documentId = first.documentId;
    const std::string documentType = first.documentType;
    const auto entityId = nonEmpty(first.entityId);
    const auto parentId = nonEmpty(first.parentDocumentId);
    const bool signedIn = session.has_value();

    std::vector<std::string> ids{documentId};
    if (parentId && *parentId != documentId)
        ids.push_back(*parentId);
    auto orgs = co_await readOrgs(access.repository, access.local, std::move(ids));
    if (!orgs)
        co_return orgs.failure();
    const auto storedOrg = storedOrgOf(orgs.value(), documentId);

    auto route = co_await routeOf(access, documentId, documentType, entityId, parentId, session);
    if (!route)
        co_return route.failure();

    std::optional<std::string> orgId;
    if (route.value().kind == DocumentRouteKind::Foreign) {
        if (signedIn && entityId)
            co_return tenantFailure(documentType, documentId);
        if (storedOrg) {
            auto moved = co_await access.repository->reassignDocumentOrg(*access.local, documentId,
                                                                         std::nullopt);
            if (!moved)
                co_return moved.failure();
            m_log.warning(documentType + " " + documentId +
                          " belongs to an entity outside the account — cleared organisation " +
                          *storedOrg + " from the document and " + std::to_string(moved.value()) +
                          " earlier change-log row(s)");
        }
    } else {
        orgId = route.value().kind == DocumentRouteKind::Derived
                    ? route.value().orgId
                    : (parentId ? storedOrgOf(orgs.value(), *parentId) : std::nullopt);
        if (orgId && storedOrg && *orgId != *storedOrg) {
            auto moved =
                co_await access.repository->reassignDocumentOrg(*access.local, documentId, orgId);
            if (!moved)
                co_return moved.failure();
            m_log.info("moved " + documentType + " " + documentId + " from organisation " +
                       *storedOrg + " to " + *orgId + " with " + std::to_string(moved.value()) +
                       " earlier change-log row(s)");
        }
        if (signedIn && (entityId || parentId) && !orgId)
            co_return tenantFailure(documentType, documentId);
        if (!orgId)
            orgId = storedOrg;
        if (!orgId && session)
            orgId = nonEmpty(session->orgId);
    }
    co_return co_await access.repository->appendLocalChanges(*access.local, std::move(changes),
                                                             std::move(orgId));
}

// --- routing -----------------------------------------------------------------------------------

QCoro::Task<Result<DocumentRoute>>
SyncManagerImpl::documentRoute(std::string documentId, std::string documentType,
                               std::optional<std::string> entityId,
                               std::optional<std::string> parentId)
{
    const DocumentAccess access{&m_documents, nullptr};
    co_return co_await routeOf(access, std::move(documentId), std::move(documentType),
                               std::move(entityId), std::move(parentId), signedInSession());
}

QCoro::Task<Result<DocumentRoute>>
SyncManagerImpl::routeOf(DocumentAccess access, std::string documentId, std::string documentType,
                         std::optional<std::string> entityId, std::optional<std::string> parentId,
                         std::optional<ServerAuthSession> session)
{
    if (!session)
        co_return DocumentRoute{};
    auto scope = co_await scopeEntityId(access, std::move(documentId), std::move(documentType),
                                        std::move(entityId), std::move(parentId));
    if (!scope)
        co_return scope.failure();
    if (!scope.value())
        co_return DocumentRoute{};
    auto org = co_await resolveEntityOrg(access, *scope.value(), std::move(session));
    if (!org)
        co_return org.failure();
    if (!org.value())
        co_return DocumentRoute{DocumentRouteKind::Foreign, std::nullopt};
    co_return DocumentRoute{DocumentRouteKind::Derived, org.value()};
}

QCoro::Task<Result<std::optional<std::string>>>
SyncManagerImpl::scopeEntityId(DocumentAccess access, std::string documentId,
                               std::string documentType, std::optional<std::string> entityId,
                               std::optional<std::string> parentId)
{
    using Answer = std::optional<std::string>;
    if (documentType == "entity")
        co_return Answer{documentId};
    if (nonEmpty(entityId))
        co_return Answer{entityId};
    std::optional<CrdtDocument> stored;
    if (!documentId.empty()) {
        auto read = co_await readDocument(access.repository, access.local, documentId);
        if (!read)
            co_return read.failure();
        stored = std::move(read).value();
        if (stored) {
            if (auto entity = routingEntityId(*stored))
                co_return entity;
        }
    }
    auto parent = nonEmpty(parentId);
    if (!parent && stored)
        parent = nonEmpty(stored->meta.parentDocumentId);
    if (!parent)
        co_return Answer{};
    auto parentDocument = co_await readDocument(access.repository, access.local, *parent);
    if (!parentDocument)
        co_return parentDocument.failure();
    if (!parentDocument.value())
        co_return Answer{};
    co_return routingEntityId(*parentDocument.value());
}

std::optional<std::string> SyncManagerImpl::routingEntityId(const CrdtDocument &document) const
{
    if (auto entity = nonEmpty(document.meta.entityId))
        return entity;
    if (document.type == "entity")
        return document.id;
    if (document.type == "session") {
        // An unreadable team field counts as none: the route then falls to the other team.
        auto home = m_materializer.sessionHomeEntityId(document);
        if (home && nonEmpty(home.value()))
            return home.value();
        auto away = m_materializer.sessionAwayEntityId(document);
        if (away && nonEmpty(away.value()))
            return away.value();
    }
    return std::nullopt;
}

QCoro::Task<Result<std::optional<std::string>>>
SyncManagerImpl::resolveEntityOrg(DocumentAccess access, std::string entityId,
                                  std::optional<ServerAuthSession> session)
{
    using Answer = std::optional<std::string>;
    if (session) {
        for (const auto &membership : session->entityMemberships)
            if (membership.entityId == entityId && nonEmpty(membership.orgId))
                co_return Answer{membership.orgId};
    }
    auto document = co_await readDocument(access.repository, access.local, entityId);
    if (!document)
        co_return document.failure();
    if (!document.value() || document.value()->type != "entity")
        co_return Answer{};
    std::vector<std::string> ids{entityId};
    auto orgs = co_await readOrgs(access.repository, access.local, std::move(ids));
    if (!orgs)
        co_return orgs.failure();
    co_return storedOrgOf(orgs.value(), entityId);
}

QCoro::Task<Result<std::map<std::string, OutboundRoute>>>
SyncManagerImpl::outboundRoutes(std::vector<ChangeEntry> changes)
{
    std::vector<std::string> ids;
    for (const auto &change : changes)
        if (std::find(ids.begin(), ids.end(), change.documentId) == ids.end())
            ids.push_back(change.documentId);
    std::map<std::string, OutboundRoute> routes;
    if (ids.empty())
        co_return routes;
    std::weak_ptr<bool> alive = m_alive;
    auto stored = co_await m_documents.getOrgIdsForDocuments(ids);
    if (!stored)
        co_return stored.failure();
    if (!alive.lock())
        co_return Failure::cancelled("SyncManager closed");
    const auto session = signedInSession();
    const auto primary = session ? nonEmpty(session->orgId) : std::nullopt;
    const DocumentAccess access{&m_documents, nullptr};
    for (const auto &change : changes) {
        if (routes.contains(change.documentId))
            continue;
        auto route = co_await routeOf(access, change.documentId, change.documentType,
                                      change.entityId, change.parentDocumentId, session);
        if (!route)
            co_return route.failure();
        if (!alive.lock())
            co_return Failure::cancelled("SyncManager closed");
        OutboundRoute outbound;
        switch (route.value().kind) {
        case DocumentRouteKind::Derived: outbound = OutboundRoute{route.value().orgId, true}; break;
        case DocumentRouteKind::Foreign: outbound = OutboundRoute{std::nullopt, false}; break;
        case DocumentRouteKind::Unreferenced: {
            auto org = storedOrgOf(stored.value(), change.documentId);
            outbound = OutboundRoute{org ? org : primary, true};
            break;
        }
        }
        routes.emplace(change.documentId, std::move(outbound));
    }
    co_return routes;
}

std::vector<ChangeEntry>
SyncManagerImpl::filterChangesForDizuvorareOrg(const std::vector<ChangeEntry> &changes,
                                               const std::map<std::string, OutboundRoute> &routes,
                                               const std::string &orgId)
{
    std::vector<ChangeEntry> kept;
    for (const auto &change : changes) {
        const auto it = routes.find(change.documentId);
        if (it != routes.end() && it->second.routable && it->second.orgId &&
            *it->second.orgId == orgId)
            kept.push_back(change);
    }
    return kept;
}

QCoro::Task<Result<std::vector<ChangeEntry>>>
SyncManagerImpl::filterChangesForDizuvorareOrg(std::vector<ChangeEntry> changes, std::string orgId)
{
    auto routes = co_await outboundRoutes(changes);
    if (!routes)
        co_return routes.failure();
    co_return filterChangesForDizuvorareOrg(changes, routes.value(), orgId);
}

QCoro::Task<Result<std::vector<ChangeEntry>>>
SyncManagerImpl::filterRecorderChanges(std::vector<ChangeEntry> changes)
{
    const auto scope = relayScope();
    auto admitted = m_diagnosticScope.filterChanges(std::move(changes));
    // The creator of each document, read once per call.
    std::map<std::string, std::optional<std::string>> creators;
    std::vector<ChangeEntry> kept;
    std::weak_ptr<bool> alive = m_alive;
    for (auto &change : admitted) {
        if (!relaysRecorderType(change.documentType, scope))
            continue;
        auto it = creators.find(change.documentId);
        if (it == creators.end()) {
            auto stored = co_await m_documents.getDocument(change.documentId);
            if (!stored)
                co_return stored.failure();
            if (!alive.lock())
                co_return Failure::cancelled("SyncManager closed");
            std::optional<std::string> creator;
            if (stored.value())
                creator = stored.value()->meta.createdAt.nodeId;
            it = creators.emplace(change.documentId, std::move(creator)).first;
        }
        // What the cloud created reaches the box from the cloud, never from here.
        if (it->second && it->second->starts_with("dizuvorare"))
            continue;
        kept.push_back(std::move(change));
    }
    co_return kept;
}

RecorderRelayScope SyncManagerImpl::relayScope() const
{
    const auto session = signedInSession();
    const auto trust = resolve(m_deps.recorderTrust);
    return recorderRelayScope(m_recorderHealth ? &*m_recorderHealth : nullptr,
                              session ? &*session : nullptr, trust ? *trust : noTrust());
}

bool SyncManagerImpl::boxAcceptsBearer() const
{
    const auto session = signedInSession();
    const auto trust = resolve(m_deps.recorderTrust);
    return zavro::boxAcceptsBearer(m_recorderHealth ? &*m_recorderHealth : nullptr,
                                   session ? &*session : nullptr, trust ? *trust : noTrust());
}

// --- dispatch ----------------------------------------------------------------------------------

bool SyncManagerImpl::recorderConnected() const
{
    return m_recorder && m_recorder->currentState() == SyncConnectionState::Connected;
}

std::vector<std::shared_ptr<DizuvorareSyncClient>> SyncManagerImpl::connectedCloudClients() const
{
    std::vector<std::shared_ptr<DizuvorareSyncClient>> connected;
    for (const auto &link : m_cloud)
        if (link->client->currentState() == SyncConnectionState::Connected)
            connected.push_back(link->client);
    return connected;
}

QCoro::Task<Result<void>> SyncManagerImpl::dispatchLocalChanges(std::vector<ChangeEntry> changes)
{
    if (changes.empty())
        co_return Result<void>{};
    const bool recorderUp = recorderConnected();
    const bool cloudUp = !connectedCloudClients().empty();
    for (const auto &change : changes)
        m_log.info("LATENCY local-write doc=" + change.documentId +
                   " hlc=" + change.hlc.toString() + " op=" + operationClassName(change.operation) +
                   " dizuvorare=" + flag(cloudUp) + " recorder=" + flag(recorderUp));
    if (recorderUp || cloudUp) {
        m_tasks.start(pushChangesToAll(std::move(changes)));
        co_return Result<void>{};
    }
    for (auto &change : changes)
        m_pending.push_back(std::move(change));
    updateSyncState();
    co_return Result<void>{};
}

QCoro::Task<> SyncManagerImpl::pushChangesToAll(std::vector<ChangeEntry> changes)
{
    if (changes.empty())
        co_return;
    std::weak_ptr<bool> alive = m_alive;
    if (recorderConnected()) {
        auto client = m_recorder;
        auto filtered = co_await filterRecorderChanges(changes);
        if (!alive.lock())
            co_return;
        if (!filtered)
            m_log.warning("push to recorder failed", filtered.failure());
        else if (!filtered.value().empty())
            m_tasks.start(pushToRecorder(std::move(client), std::move(filtered).value()));
    }
    if (m_cloud.empty())
        co_return;
    if (connectedCloudClients().empty())
        co_return;
    auto routes = co_await outboundRoutes(changes);
    if (!alive.lock())
        co_return;
    if (!routes) {
        m_log.warning("routing local changes for the dizuvorare failed", routes.failure());
        co_return;
    }
    // Connected now, after the routes were read.
    for (const auto &client : connectedCloudClients()) {
        auto subset = filterChangesForDizuvorareOrg(changes, routes.value(), client->orgId());
        if (!subset.empty())
            m_tasks.start(pushToDizuvorare(client, std::move(subset)));
    }
}

QCoro::Task<> SyncManagerImpl::pushToRecorder(std::shared_ptr<RecorderSyncClient> client,
                                              std::vector<ChangeEntry> changes)
{
    std::weak_ptr<bool> alive = m_alive;
    auto pushed = co_await client->pushChanges(std::move(changes));
    if (!pushed && alive.lock())
        m_log.warning("push to recorder failed", pushed.failure());
}

QCoro::Task<> SyncManagerImpl::pushToDizuvorare(std::shared_ptr<DizuvorareSyncClient> client,
                                                std::vector<ChangeEntry> changes)
{
    std::weak_ptr<bool> alive = m_alive;
    auto pushed = co_await client->pushChanges(std::move(changes));
    if (!pushed && alive.lock())
        m_log.warning("push to dizuvorare[" + client->orgId() + "] failed", pushed.failure());
}

QCoro::Task<> SyncManagerImpl::flushPendingQueue()
{
    if (m_pending.empty())
        co_return;
    auto queued = std::exchange(m_pending, {});
    updateSyncState();
    co_await pushChangesToAll(std::move(queued));
}

QCoro::Task<> SyncManagerImpl::syncNow()
{
    std::weak_ptr<bool> alive = m_alive;
    if (recorderConnected()) {
        auto client = m_recorder;
        auto hello = co_await client->sendHello();
        if (!alive.lock())
            co_return;
        if (!hello)
            m_log.failure("recorder hello failed", hello.failure().isExpected(), hello.failure());
    }
    std::vector<std::shared_ptr<DizuvorareSyncClient>> clients;
    for (const auto &link : m_cloud)
        clients.push_back(link->client);
    std::vector<QCoro::Task<Result<void>>> rounds;
    rounds.reserve(clients.size());
    for (const auto &client : clients)
        rounds.push_back(client->sendDelta());
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        auto round = co_await std::move(rounds[i]);
        if (!alive.lock())
            co_return;
        if (!round)
            m_log.failure("delta with dizuvorare[" + clients[i]->orgId() + "] failed",
                          round.failure().isExpected(), round.failure());
    }
    co_await flushPendingQueue();
}

// --- wipe and count ----------------------------------------------------------------------------

QCoro::Task<Result<void>> SyncManagerImpl::wipeLocalState()
{
    m_log.info("Wiping account-bound local state for shared-device isolation");
    cancelRecorderSubscriptions();
    for (const auto &link : std::exchange(m_cloud, {}))
        link->client->dispose();
    m_clockHoldSubscriptions.clear();
    m_clockHolds.clear();
    m_firstRoundPeers.clear();
    m_peersDone.clear();
    m_pending.clear();
    m_baselineStalls.clear();
    m_bootstrapProgress.clear();
    m_recorderState.add(SyncConnectionState::Disconnected);
    updateDizuvorareState();
    updateSyncState();
    if (const auto store = resolve(m_deps.accountLocalState))
        co_return co_await store->wipeUserScopedData();
    co_return co_await m_documents.wipeLocalState();
}

QCoro::Task<Result<std::int64_t>> SyncManagerImpl::countUnconfirmedLocalChanges()
{
    if (m_deps.unconfirmedLocalChanges)
        co_return co_await m_deps.unconfirmedLocalChanges();
    // Until the peers' confirmations are tracked, every own change in the log counts.
    const std::map<std::string, Hlc> everything;
    auto changes = co_await m_documents.getChangesSince(everything);
    if (!changes)
        co_return changes.failure();
    const auto own = std::count_if(changes.value().begin(), changes.value().end(),
                                   [&](const ChangeEntry &c) { return c.hlc.nodeId == m_nodeId; });
    co_return static_cast<std::int64_t>(own);
}

QCoro::Task<> SyncManagerImpl::repairAuthenticatedEntityVisibility()
{
    co_return;
}

// --- transports --------------------------------------------------------------------------------

void SyncManagerImpl::attachRecorderClient(std::shared_ptr<RecorderSyncClient> client,
                                           RecorderHealth health)
{
    cancelRecorderSubscriptions();
    m_recorder = client;
    m_recorderHealth = std::move(health);
    watchClockHold(recorderPeer, client->clockHolds());
    std::weak_ptr<RecorderSyncClient> weak = client;
    m_recorderRejectionSubscription =
        client->rejection().listen([this](const std::optional<RecorderSyncRejection> &rejection) {
            m_recorderRejection = rejection;
            if (!m_syncState.isClosed())
                updateSyncState();
        });
    m_recorderActivitySubscription = client->activity().listen([this, weak](bool active) {
        const auto current = weak.lock();
        onPeerSyncActivity(recorderPeer, active,
                           current && current->currentState() == SyncConnectionState::Connected);
    });
    m_recorderStateSubscription = client->state().listen([this, weak](SyncConnectionState state) {
        if (weak.lock() != m_recorder)
            return;
        m_recorderState.add(state);
        updateSyncState();
        if (state == SyncConnectionState::Connected)
            m_tasks.start(flushPendingQueue());
    });
}

void SyncManagerImpl::detachRecorderClient()
{
    cancelRecorderSubscriptions();
    m_recorderState.add(SyncConnectionState::Disconnected);
    updateSyncState();
}

void SyncManagerImpl::cancelRecorderSubscriptions()
{
    m_recorderStateSubscription.cancel();
    m_recorderActivitySubscription.cancel();
    m_recorderRejectionSubscription.cancel();
    m_recorderRejection.reset();
    if (auto client = std::exchange(m_recorder, nullptr))
        client->dispose();
    forgetClockHold(recorderPeer);
    m_firstRoundPeers.erase(recorderPeer);
    m_recorderHealth.reset();
}

void SyncManagerImpl::attachCloudClient(std::shared_ptr<DizuvorareSyncClient> client)
{
    const std::string orgId = client->orgId();
    const std::string peer = dizuvorarePeer(orgId);
    auto it = std::find_if(m_cloud.begin(), m_cloud.end(),
                           [&](const auto &link) { return link->client->orgId() == orgId; });
    if (it != m_cloud.end()) {
        (*it)->client->dispose();
        m_cloud.erase(it);
    }
    // The link is listed before its state replays, so a flush on `Connected` already finds it.
    m_cloud.push_back(std::make_unique<CloudLink>());
    CloudLink *link = m_cloud.back().get();
    link->client = client;
    std::weak_ptr<DizuvorareSyncClient> weak = client;
    link->activity = client->activity().listen([this, weak, peer](bool active) {
        const auto current = weak.lock();
        onPeerSyncActivity(peer, active,
                           current && current->currentState() == SyncConnectionState::Connected);
    });
    link->state = client->state().listen([this](SyncConnectionState state) {
        updateDizuvorareState();
        updateSyncState();
        if (state == SyncConnectionState::Connected)
            m_tasks.start(flushPendingQueue());
    });
    watchClockHold(peer, client->clockHolds());
    updateDizuvorareState();
    updateSyncState();
}

void SyncManagerImpl::detachCloudClient(const std::string &orgId)
{
    auto it = std::find_if(m_cloud.begin(), m_cloud.end(),
                           [&](const auto &link) { return link->client->orgId() == orgId; });
    if (it == m_cloud.end())
        return;
    auto link = std::move(*it);
    m_cloud.erase(it);
    link->client->dispose();
    const auto peer = dizuvorarePeer(orgId);
    forgetClockHold(peer);
    m_firstRoundPeers.erase(peer);
    updateDizuvorareState();
    updateSyncState();
}

void SyncManagerImpl::reportBaselineStall(const std::string &orgId,
                                          std::optional<SyncBaselineStall> stall)
{
    auto it = std::find_if(m_baselineStalls.begin(), m_baselineStalls.end(),
                           [&](const auto &entry) { return entry.first == orgId; });
    if (!stall) {
        if (it == m_baselineStalls.end())
            return;
        m_baselineStalls.erase(it);
    } else if (it == m_baselineStalls.end()) {
        m_baselineStalls.emplace_back(orgId, *stall);
    } else {
        it->second = *stall;
    }
    updateSyncState();
}

void SyncManagerImpl::reportBootstrapProgress(const std::string &orgId,
                                              std::optional<SyncBootstrapProgress> progress)
{
    auto it = std::find_if(m_bootstrapProgress.begin(), m_bootstrapProgress.end(),
                           [&](const auto &entry) { return entry.first == orgId; });
    if (!progress) {
        if (it != m_bootstrapProgress.end())
            m_bootstrapProgress.erase(it);
    } else if (it == m_bootstrapProgress.end()) {
        m_bootstrapProgress.emplace_back(orgId, *progress);
    } else {
        it->second = *progress;
    }
    updateSyncState();
}

// --- bookkeeping -------------------------------------------------------------------------------

void SyncManagerImpl::watchClockHold(const std::string &peer,
                                     Stream<std::map<std::string, Hlc>> held)
{
    m_clockHoldSubscriptions.erase(peer);
    auto subscription = held.listen([this, peer](const std::map<std::string, Hlc> &map) {
        auto it = std::find_if(m_clockHolds.begin(), m_clockHolds.end(),
                               [&](const auto &entry) { return entry.first == peer; });
        if (it == m_clockHolds.end())
            m_clockHolds.emplace_back(peer, map);
        else
            it->second = map;
        if (!m_syncState.isClosed())
            updateSyncState();
    });
    m_clockHoldSubscriptions.insert_or_assign(peer, std::move(subscription));
}

void SyncManagerImpl::forgetClockHold(const std::string &peer)
{
    m_clockHoldSubscriptions.erase(peer);
    auto it = std::find_if(m_clockHolds.begin(), m_clockHolds.end(),
                           [&](const auto &entry) { return entry.first == peer; });
    if (it == m_clockHolds.end())
        return;
    const bool held = !it->second.empty();
    m_clockHolds.erase(it);
    if (held && !m_syncState.isClosed())
        updateSyncState();
}

void SyncManagerImpl::onPeerSyncActivity(const std::string &peer, bool active, bool connected)
{
    if (active) {
        if (!m_peersDone.contains(peer))
            m_firstRoundPeers.insert(peer);
    } else if (m_firstRoundPeers.erase(peer) > 0 && connected) {
        m_peersDone.insert(peer);
    }
    updateSyncState();
}

void SyncManagerImpl::updateDizuvorareState()
{
    // The cloud counts as up as soon as one organisation's client is; an outdated wire wins.
    auto aggregate = SyncConnectionState::Disconnected;
    const auto any = [&](SyncConnectionState wanted) {
        return std::any_of(m_cloud.begin(), m_cloud.end(), [&](const auto &link) {
            return link->client->currentState() == wanted;
        });
    };
    if (any(SyncConnectionState::WireOutdated))
        aggregate = SyncConnectionState::WireOutdated;
    else if (any(SyncConnectionState::Connected))
        aggregate = SyncConnectionState::Connected;
    else if (any(SyncConnectionState::Connecting))
        aggregate = SyncConnectionState::Connecting;
    else if (any(SyncConnectionState::Error))
        aggregate = SyncConnectionState::Error;
    if (m_dizuvorareState.isClosed())
        return;
    if (!m_dizuvorareState.hasValue() || m_dizuvorareState.value() != aggregate)
        m_dizuvorareState.add(aggregate);
}

void SyncManagerImpl::updateSyncState()
{
    if (m_syncState.isClosed())
        return;
    SyncState state;
    state.recorderState = m_recorderState.value();
    state.dizuvorareState = m_dizuvorareState.value();
    state.pendingCount = static_cast<std::int64_t>(m_pending.size());
    state.roundInFlight = (m_recorder && m_recorder->isActive()) ||
                          std::any_of(m_cloud.begin(), m_cloud.end(),
                                      [](const auto &link) { return link->client->isActive(); });
    state.initialSyncRunning = !m_firstRoundPeers.empty();
    std::vector<std::map<std::string, Hlc>> held;
    held.reserve(m_clockHolds.size());
    for (const auto &[peer, map] : m_clockHolds)
        held.push_back(map);
    state.clockHoldSummary = aggregateClockHold(held);
    std::vector<SyncBaselineStall> stalls;
    for (const auto &[org, stall] : m_baselineStalls)
        stalls.push_back(stall);
    state.baselineStall = aggregateBaselineStall(stalls);
    state.recorderRejection = m_recorderRejection;
    state.recorderRelaying = state.recorderState == SyncConnectionState::Connected &&
                             relayScope() != RecorderRelayScope::Community;
    if (!m_bootstrapProgress.empty())
        state.bootstrapProgress = m_bootstrapProgress.front().second;
    m_syncState.add(state);
}

} // namespace zavro
