/*
 * Wires the parts of the sync engine together and owns the order in which they start, pause and
 * close. A local write runs the persist hook in its transaction and the dispatch hook after its
 * commit; what leaves the device is narrowed per transport by document route, relay scope and
 * creator. `initialize` lets the cloud organisations and the box link start only after the
 * documents are routed. Cloud clients live in `m_cloud`, and their states are folded into one
 * published state. Coroutines that use members after a suspension check a weak copy of `m_alive`
 * first.
 */
#include "data/repositories/sync/sync_manager_impl.h"

#include "core/async/timer_source.h"
#include "data/repositories/sync/dizuvorare_sync_client.h"
#include "data/repositories/sync/missing_document_registry.h"
#include "data/repositories/sync/recorder_sync_client.h"
#include "data/services/zavro_db/account_local_state_store.h"
#include "domain/features/sync/local_write_gate.h"
#include "domain/features/sync/missing_document_reporter.h"

#include <algorithm>

namespace zavro {

namespace {

/// What a hook answers once the engine is gone: the write rolls back rather than lose its log.
QCoro::Task<Result<void>> engineGone()
{
    co_return Failure::notAvailable("SyncManager");
}

} // namespace

// Keeps a cloud client and the subscriptions to it together, so that one erase from `m_cloud`
// drops both. Members are destroyed in reverse order, so the subscriptions go before the client
// reference.
struct SyncManagerImpl::CloudLink
{
    std::shared_ptr<DizuvorareSyncClient> client;
    Subscription state;
    Subscription activity;
};

// `m_link` is given references to members such as `m_summary`, `m_dispatch` and `m_tasks`. It is
// declared after them in the class, so they are constructed before it and destroyed after it;
// moving its declaration up would break that.
SyncManagerImpl::SyncManagerImpl(CrdtDocumentRepository &documents, SyncManagerDeps deps,
                                 RecorderDiscoveryFactory recorderDiscovery, LocalWriteGate &gate,
                                 MissingDocumentReporter &missingDocuments,
                                 std::function<std::string()> nodeIdProvider)
    : m_documents(documents), m_deps(std::move(deps)), m_gate(gate),
      m_missingDocuments(missingDocuments), m_nodeIdProvider(std::move(nodeIdProvider)),
      m_link(m_documents, m_deps, std::move(recorderDiscovery), m_nodeId, m_diagnosticScope, *this,
             m_summary, m_dispatch, m_reoffers, m_recorderIngress, m_tasks, m_alive)
{}

SyncManagerImpl::~SyncManagerImpl()
{
    *m_alive = false;
    // The organisations go first because their hooks hold a plain `this` and attach or detach
    // clients in `m_cloud`. Running work is closed next, before the summary and the link.
    m_cloudOrganisations.reset();
    m_tasks.close();
    m_deliveries.close();
    m_recorderIngress.close();
    m_startRetryTimer.reset();
    m_summary.stopWatching();
    m_link.close();
    m_cloud.clear();
    m_summary.close();
    // Closed last; `updateDizuvorareState` returns without publishing once this subject is closed.
    m_dizuvorareState.close();
}

QCoro::Task<> SyncManagerImpl::initialize()
{
    if (m_started)
        co_return;
    // Set before the first suspension, so a second call made while the routing is still being
    // reconciled returns at once instead of starting everything twice.
    m_started = true;
    if (m_nodeIdProvider) {
        auto id = m_nodeIdProvider();
        // An empty id from the provider leaves the default "device_unknown" in place.
        if (!id.empty())
            m_nodeId = std::move(id);
    }
    m_link.prepareDiscovery();
    // Nothing may sync before every document lies under its entity's organisation: a change
    // routed to the wrong tenant cannot be taken back. A failed start is tried again later.
    std::weak_ptr<bool> alive = m_alive;
    auto routing = co_await m_entities.reconcileDocumentOrgRouting(true);
    if (!alive.lock())
        co_return;
    if (!routing) {
        // Without this reset the retry's own call to `initialize` would stop at the guard above.
        m_started = false;
        scheduleStartRetry();
        co_return;
    }
    m_startAttempts = 0;
    m_deliveries.watchRosterSlots();
    startCloudOrganisations();
    m_link.start();
    co_return;
}

void SyncManagerImpl::scheduleStartRetry()
{
    using namespace std::chrono_literals;
    const auto attempt = ++m_startAttempts;
    // The first failure waits 5 s, the second 30 s, and the third and later ones 120 s each. A
    // successful start sets the count back to zero.
    const auto delay = attempt == 1 ? 5s : attempt == 2 ? 30s : std::chrono::seconds{120};
    m_log.warning("sync start: routing reconcile failed, retrying in " +
                  std::to_string(delay.count()) + " s (attempt " + std::to_string(attempt) + ")");
    // The timer is created at the first failure and reused by later ones; only the delay changes.
    if (!m_startRetryTimer) {
        auto timers = m_deps.timers ? m_deps.timers : qtTimerSource();
        std::weak_ptr<bool> alive = m_alive;
        m_startRetryTimer = timers->createTimer([this, alive] {
            if (alive.lock())
                m_tasks.start(initialize());
        });
    }
    m_startRetryTimer->start(delay);
}

void SyncManagerImpl::installLocalChangeHandlers()
{
    std::weak_ptr<bool> alive = m_alive;
    // A plain lambda that returns another function's task, not a coroutine itself: a coroutine
    // lambda would read its captures from the closure, which may be gone when it resumes.
    DispatchHook dispatch = [this,
                             alive](const CommittedLocalWrite &,
                                    std::vector<ChangeEntry> changes) -> QCoro::Task<Result<void>> {
        if (!alive.lock())
            return engineGone();
        return dispatchLocalChanges(std::move(changes));
    };
    PersistHook persist = [this, alive]() -> LocalPersist {
        if (!alive.lock()) {
            // The write rolls back rather than lose its log.
            return [](LocalWriteTransaction &, const std::vector<ChangeEntry> &) -> Result<void> {
                return Failure::notAvailable("SyncManager");
            };
        }
        return prepareLocalPersist();
    };
    m_documents.setLocalChangeHandlers(std::move(dispatch), std::move(persist));
}

std::optional<ServerAuthSession> SyncManagerImpl::signedInSession() const
{
    return signedInSessionOf(m_deps);
}

LocalPersist SyncManagerImpl::prepareLocalPersist() const
{
    // The session is taken when the persist is prepared, not when it runs, so a sign-out in
    // between does not change the organisation lookup of this write. The lambda holds no `this`
    // and can run without the engine.
    return [session = signedInSession()](LocalWriteTransaction &transaction,
                                         const std::vector<ChangeEntry> &changes) {
        return DocumentRouting::persist(transaction, changes, session);
    };
}

QCoro::Task<Result<DocumentRoute>>
SyncManagerImpl::documentRoute(std::string documentId, std::string documentType,
                               std::optional<std::string> entityId,
                               std::optional<std::string> parentId)
{
    // A read job reports only success or failure, so the route leaves it through a slot that the
    // job and this coroutine both own.
    auto route = std::make_shared<std::optional<DocumentRoute>>();
    // Everything the job needs is moved or copied into it, the current session included; it
    // touches no member of the engine.
    DocumentReadJob job = [route, documentId = std::move(documentId),
                           documentType = std::move(documentType), entityId = std::move(entityId),
                           parentId = std::move(parentId),
                           session = signedInSession()](DocumentReads &reads) -> Result<void> {
        auto found =
            DocumentRouting::route(reads, documentId, documentType, entityId, parentId, session);
        if (!found)
            return found.failure();
        route->emplace(std::move(found).value());
        return Result<void>{};
    };
    auto read = co_await m_documents.readDocuments(std::move(job));
    if (!read)
        co_return read.failure();
    // The job's only successful exit comes after it filled the slot, so the inner optional holds a
    // route here. No member is used after the suspension, hence no liveness check.
    co_return DocumentRoute(**route);
}

QCoro::Task<Result<std::map<std::string, OutboundRoute>>>
SyncManagerImpl::outboundRoutes(std::vector<ChangeEntry> changes)
{
    using Routes = std::map<std::string, OutboundRoute>;
    // No changes means an empty map, without a database read.
    if (changes.empty())
        co_return Routes{};
    auto routes = std::make_shared<Routes>();
    // One read job resolves the whole batch against one session, so a sign-in change halfway
    // cannot split the batch between two accounts.
    DocumentReadJob job = [routes, changes = std::move(changes),
                           session = signedInSession()](DocumentReads &reads) -> Result<void> {
        auto found = DocumentRouting::outboundRoutes(reads, changes, session);
        if (!found)
            return found.failure();
        *routes = std::move(found).value();
        return Result<void>{};
    };
    std::weak_ptr<bool> alive = m_alive;
    auto read = co_await m_documents.readDocuments(std::move(job));
    if (!read)
        co_return read.failure();
    // A read that finished after the engine went away counts as cancelled, so callers do not go on
    // to send with its routes.
    if (!alive.lock())
        co_return Failure::cancelled("SyncManager closed");
    co_return Routes(*routes);
}

QCoro::Task<Result<std::vector<ChangeEntry>>>
SyncManagerImpl::filterChangesForDizuvorareOrg(std::vector<ChangeEntry> changes, std::string orgId)
{
    // Passed as a copy because the changes themselves are filtered once the routes are known. With
    // document A routed to "org1" and B to "org2", a call for "org1" returns only A's changes, in
    // their old order.
    auto routes = co_await outboundRoutes(changes);
    if (!routes)
        co_return routes.failure();
    co_return filterChangesForDizuvorareOrg(changes, routes.value(), orgId);
}

QCoro::Task<Result<std::vector<ChangeEntry>>>
SyncManagerImpl::filterRecorderChanges(std::vector<ChangeEntry> changes)
{
    // Read once, so that one batch is judged by one scope even if the box link changes during the
    // reads below.
    const auto scope = relayScope();
    auto admitted = m_diagnosticScope.filterChanges(std::move(changes));
    // The creator of each document, read once per call.
    std::map<std::string, std::optional<std::string>> creators;
    std::vector<ChangeEntry> kept;
    std::weak_ptr<bool> alive = m_alive;
    for (auto &change : admitted) {
        if (!relaysRecorderType(change.documentType, scope))
            continue;
        // Three changes of one document cost one `getDocument`; the second and third find the
        // cached creator.
        auto it = creators.find(change.documentId);
        if (it == creators.end()) {
            auto stored = co_await m_documents.getDocument(change.documentId);
            if (!alive.lock())
                co_return Failure::cancelled("SyncManager closed");
            // A stored state that does not read keeps the other changes of the log from no peer:
            // a change read from the log carries the creation stamp of the document's row.
            if (!stored && stored.failure().kind() != FailureKind::Decoding)
                co_return stored.failure();
            // Stays empty when the document is not stored. The empty answer is cached too, and
            // such a change passes the creator check below.
            std::optional<std::string> creator;
            if (!stored)
                creator = change.createdAt.nodeId;
            else if (stored.value())
                creator = stored.value()->meta.createdAt.nodeId;
            it = creators.emplace(change.documentId, std::move(creator)).first;
        }
        // What the cloud created reaches the box from the cloud, never from here.
        if (it->second && it->second->starts_with("dizuvorare"))
            continue;
        // Changes are appended in log order. The creator test is a prefix match: a document
        // created by "dizuvorare-1" is dropped, one created by "tablet-7" is kept.
        kept.push_back(std::move(change));
    }
    co_return kept;
}

std::vector<std::shared_ptr<DizuvorareSyncClient>> SyncManagerImpl::connectedCloudClients() const
{
    std::vector<std::shared_ptr<DizuvorareSyncClient>> connected;
    for (const auto &link : m_cloud)
        if (link->client->currentState() == SyncConnectionState::Connected)
            connected.push_back(link->client);
    return connected;
}

// Returns a copy of the list, whatever the clients' states. The shared pointers keep each client
// alive for a caller that suspends while `m_cloud` changes.
std::vector<std::shared_ptr<DizuvorareSyncClient>> SyncManagerImpl::cloudClients() const
{
    std::vector<std::shared_ptr<DizuvorareSyncClient>> clients;
    for (const auto &link : m_cloud)
        clients.push_back(link->client);
    return clients;
}

QCoro::Task<> SyncManagerImpl::syncNow()
{
    std::weak_ptr<bool> alive = m_alive;
    if (m_link.connected()) {
        // A local owner, so the client outlives the hello even if the link is torn down meanwhile.
        auto client = m_link.client();
        auto hello = co_await client->sendHello();
        if (!alive.lock())
            co_return;
        if (!hello)
            m_log.failure("recorder hello failed", hello.failure().isExpected(), hello.failure());
    }
    const auto clients = cloudClients();
    std::vector<QCoro::Task<Result<void>>> rounds;
    rounds.reserve(clients.size());
    // A QCoro task starts running when it is called, so the rounds of all organisations are under
    // way before the first one is awaited; a slow organisation does not hold back the start of the
    // others.
    for (const auto &client : clients)
        rounds.push_back(client->sendDelta());
    // `rounds[i]` belongs to `clients[i]`, which names the organisation in the log. A failed round
    // is logged and the next one is still awaited.
    for (std::size_t i = 0; i < rounds.size(); ++i) {
        auto round = co_await std::move(rounds[i]);
        if (!alive.lock())
            co_return;
        if (!round)
            m_log.failure("delta with dizuvorare[" + clients[i]->orgId() + "] failed",
                          round.failure().isExpected(), round.failure());
    }
    // Reached even when the hello or a round failed, so waiting changes get their attempt in every
    // call.
    co_await m_dispatch.flushPendingQueue();
}

QCoro::Task<Result<void>> SyncManagerImpl::wipeLocalState()
{
    m_log.info("Wiping account-bound local state for shared-device isolation");
    // No round may build a box client while the stored state goes; discovery is followed again
    // once the wipe ended, whichever way.
    m_link.pause();
    if (m_cloudOrganisations)
        m_cloudOrganisations->tearDownAll();
    // The exchange empties `m_cloud` before the first `dispose`, so a state callback fired by it
    // counts no dying client, and a detach for the same organisation finds nothing to do.
    for (const auto &link : std::exchange(m_cloud, {}))
        link->client->dispose();
    m_link.tearDown();
    m_summary.clear();
    m_dispatch.clear();
    // The attempt counts go with the wiped changes; the reported stuck holes stay reported.
    m_ingress.clearAttempts();
    m_deliveries.clear();
    m_cloudIngress.clear();
    m_unconfirmed.clear();
    m_reoffers.clear();
    // The ids asked for belong to the account whose documents go: the next user's hello must
    // not name them.
    if (auto *registry = dynamic_cast<MissingDocumentRegistry *>(&m_missingDocuments))
        registry->clear();
    m_link.publishDisconnected();
    // Must precede the publish below, because `transportFacts` reads the cloud state from this
    // subject.
    updateDizuvorareState();
    m_summary.publish();
    // Taken before the wipe suspends. Together with `m_started` it decides whether discovery
    // resumes: a wipe before `initialize` must not start it early.
    std::weak_ptr<bool> alive = m_alive;
    Result<void> wiped;
    // The account store, when there is one, does the wipe; otherwise the document repository wipes
    // its own state. The local `store` keeps the service alive until the wipe has finished.
    if (const auto store = resolveDep(m_deps.accountLocalState))
        wiped = co_await store->wipeUserScopedData();
    else
        wiped = co_await m_documents.wipeLocalState();
    // A failed wipe is still reported, and the next discovery round still builds a fresh client.
    if (alive.lock() && m_started)
        m_link.followDiscovery();
    co_return wiped;
}

void SyncManagerImpl::attachCloudClient(std::shared_ptr<DizuvorareSyncClient> client)
{
    const std::string orgId = client->orgId();
    const std::string peer = dizuvorarePeer(orgId);
    auto it = std::find_if(m_cloud.begin(), m_cloud.end(),
                           [&](const auto &link) { return link->client->orgId() == orgId; });
    // One client per organisation: an earlier one is disposed and unlisted before the new one
    // enters, so the two are never counted together.
    if (it != m_cloud.end()) {
        (*it)->client->dispose();
        m_cloud.erase(it);
    }
    // The link is listed before its state replays, so a flush on `Connected` already finds it.
    m_cloud.push_back(std::make_unique<CloudLink>());
    // The links are held by unique pointers, so this address stays valid when the vector grows or
    // another link is erased during a callback.
    CloudLink *link = m_cloud.back().get();
    // Set before any listening, because `updateDizuvorareState` reads the client of every listed
    // link and a replayed state can call it at once.
    link->client = client;
    // Held weakly so the activity listener does not prolong the client's life. Once the client is
    // gone, its activity is reported as not connected.
    std::weak_ptr<DizuvorareSyncClient> weak = client;
    link->activity = client->activity().listen([this, weak, peer](bool active) {
        const auto current = weak.lock();
        m_summary.onPeerSyncActivity(
            peer, active, current && current->currentState() == SyncConnectionState::Connected);
    });
    // The aggregate is renewed first, then the summary that reads it, and only then does the flush
    // start. This happens on each `Connected`, so a reconnect also sends what waited.
    link->state = client->state().listen([this](SyncConnectionState state) {
        updateDizuvorareState();
        m_summary.publish();
        if (state == SyncConnectionState::Connected)
            m_tasks.start(m_dispatch.flushPendingQueue());
    });
    m_summary.watchClockHold(peer, client->clockHolds());
    updateDizuvorareState();
    m_summary.publish();
}

void SyncManagerImpl::setCloudClientFactory(CloudSyncOrganisationsHooks::ClientFactory factory,
                                            std::shared_ptr<TimerSource> timers)
{
    // Only stored here. `startCloudOrganisations` reads both once, during a successful start, so a
    // factory set after that has no effect.
    m_cloudClientFactory = std::move(factory);
    m_cloudTimers = std::move(timers);
}

void SyncManagerImpl::startCloudOrganisations()
{
    // Without a factory the engine runs with the box alone; an existing set of organisations is
    // kept.
    if (!m_cloudClientFactory || m_cloudOrganisations)
        return;
    CloudSyncOrganisationsHooks hooks;
    hooks.createClient = m_cloudClientFactory;
    // The hooks capture `this` without a liveness check. That holds because the destructor
    // destroys their owner before anything else it tears down.
    hooks.quarantinedKeys = [this] { return m_documents.getQuarantinedKeys(); };
    hooks.attach = [this](std::shared_ptr<DizuvorareSyncClient> client) {
        attachCloudClient(std::move(client));
    };
    hooks.detach = [this](const std::string &orgId) { detachCloudClient(orgId); };
    // A hook cannot be awaited, so the re-offer work is handed to `m_tasks`, which the destructor
    // closes. The same goes for the two hooks after it.
    hooks.onReachable = [this](const std::string &, bool first) {
        m_tasks.start(m_reoffers.onDizuvorareReachable(first));
    };
    hooks.onGrantsChanged = [this] { m_tasks.start(m_reoffers.retryPermissionRejected()); };
    hooks.onReconcileKeyChanged = [this] { m_tasks.start(reconcileAuthProjection()); };
    m_cloudOrganisations =
        std::make_unique<CloudSyncOrganisations>(std::move(hooks), m_cloudTimers);
    // Both services are resolved once here and may be null. Unlike getters asked at each use, this
    // does not notice a service registered later.
    m_cloudOrganisations->start(resolveDep(m_deps.authStates), resolveDep(m_deps.onlineState));
}

QCoro::Task<> SyncManagerImpl::repairAuthenticatedEntityVisibility()
{
    co_await m_entities.repairAuthenticatedEntityProjection(true);
}

QCoro::Task<> SyncManagerImpl::reconcileAuthProjection()
{
    std::weak_ptr<bool> alive = m_alive;
    // Not fail-closed: a failed move is logged and the next key change tries again.
    auto routed = co_await m_entities.reconcileDocumentOrgRouting(false);
    (void)routed;
    if (!alive.lock())
        co_return;
    // Runs whether or not the documents could be moved. Visibility is reconciled before the
    // repair, and each step starts only if the engine survived the one before.
    co_await m_entities.reconcileEntityVisibility();
    if (!alive.lock())
        co_return;
    co_await m_entities.repairAuthenticatedEntityProjection(true);
}

void SyncManagerImpl::detachCloudClient(const std::string &orgId)
{
    auto it = std::find_if(m_cloud.begin(), m_cloud.end(),
                           [&](const auto &link) { return link->client->orgId() == orgId; });
    // An unknown organisation is no error, so detaching twice changes nothing the second time.
    if (it == m_cloud.end())
        return;
    // Taken out of the list before `dispose`, so callbacks during the disposal no longer see this
    // client, while the local owner keeps the link valid until the function ends.
    auto link = std::move(*it);
    m_cloud.erase(it);
    link->client->dispose();
    // After the disposal, so that activity reported while the client closes is forgotten as well.
    m_summary.forgetPeer(dizuvorarePeer(orgId));
    updateDizuvorareState();
    m_summary.publish();
}

void SyncManagerImpl::updateDizuvorareState()
{
    // The cloud counts as up as soon as one organisation's client is; an outdated wire wins.
    auto aggregate = SyncConnectionState::Disconnected;
    // The order of the checks below is the ranking. One client in `Error` and one `Connected` give
    // `Connected`; add one with `WireOutdated` and that wins. With no clients the result stays
    // `Disconnected`.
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
    // Only a changed aggregate is sent, so listeners do not hear the same state twice when a
    // second organisation connects.
    if (!m_dizuvorareState.hasValue() || m_dizuvorareState.value() != aggregate)
        m_dizuvorareState.add(aggregate);
}

SyncState SyncManagerImpl::transportFacts() const
{
    // Only the transport fields are filled; the remaining ones keep their defaults.
    SyncState state;
    state.recorderState = m_link.currentState();
    // The subject is created with `Disconnected`, so it has a value even before the first client
    // is attached.
    state.dizuvorareState = m_dizuvorareState.value();
    state.pendingCount = static_cast<std::int64_t>(m_dispatch.pending().size());
    // One active client is enough, the box's or any organisation's; the null check covers the time
    // without a box.
    state.roundInFlight = (m_link.client() && m_link.client()->isActive()) ||
                          std::any_of(m_cloud.begin(), m_cloud.end(),
                                      [](const auto &link) { return link->client->isActive(); });
    state.recorderRejection = m_link.rejection();
    // A connected box whose scope is `Community` counts as connected but not as relaying.
    state.recorderRelaying = state.recorderState == SyncConnectionState::Connected &&
                             relayScope() != RecorderRelayScope::Community;
    return state;
}

} // namespace zavro
