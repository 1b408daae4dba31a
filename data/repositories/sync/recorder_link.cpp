/*
 * Keeps at most one box sync client running and decides, from discovery rounds and account
 * changes, which box it talks to. A discovered box passes through `handleDiscoveryEvent`, which
 * parks it, keeps the running client or calls `startClient`; that builds the client, hands it to
 * `attach` and sends the first hello. The client's states then drive the queue flush and the
 * back-fills. `cancelSubscriptions` drops the client together with all that was remembered about
 * its box, so it has to run before new values are set. Coroutines outlive both client and link, so
 * after an await they check the `m_alive` token and, where it matters, that their client is still
 * `m_client`.
 */
#include "data/repositories/sync/recorder_link.h"

#include "core/async/ready_task.h"
#include "core/async/timer_source.h"
#include "data/repositories/box/box_bearer.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/sync/document_routing.h"
#include "data/repositories/sync/local_dispatch.h"
#include "data/repositories/sync/recorder_delta_ingress.h"
#include "data/repositories/sync/recorder_ingress.h"
#include "data/repositories/sync/recorder_sync_client.h"
#include "data/repositories/sync/reoffer_queue.h"
#include "data/repositories/sync/sync_summary.h"
#include "data/repositories/sync/sync_transports.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"
#include "domain/documents/document_values.h"
#include "domain/documents/entity/entity_document.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/box/recorder_discovery_feed.h"
#include "domain/features/box/recorder_id.h"
#include "domain/features/box/recorder_trust.h"
#include "domain/features/sync/recorder_pull_hint_notifier.h"

#include <algorithm>

namespace zavro {

using namespace std::chrono_literals;

namespace {

using Vector = std::map<std::string, Hlc>;

// A finished task for the plain lambda in `clientOptions`, whose two branches must return the same
// task type.
QCoro::Task<> nothing()
{
    co_return;
}

const RecorderTrust &noTrust()
{
    // Static, so the reference handed out stays valid; callers use it where no trust source is
    // configured, which then counts as trusting no box.
    static const UntrustedRecorders untrusted;
    return untrusted;
}

} // namespace

RecorderLink::RecorderLink(CrdtDocumentRepository &documents, const SyncManagerDeps &deps,
                           RecorderDiscoveryFactory discovery, const std::string &nodeId,
                           const DiagnosticSyncScope &scope, SyncTransports &transports,
                           SyncSummary &summary, LocalDispatch &dispatch, ReofferQueue &reoffers,
                           RecorderDeltaIngress &ingress, TaskSet &tasks,
                           std::shared_ptr<bool> alive)
    : m_documents(documents), m_deps(deps), m_discoveryFactory(std::move(discovery)),
      m_nodeId(nodeId), m_scope(scope), m_transports(transports), m_summary(summary),
      m_dispatch(dispatch), m_reoffers(reoffers), m_ingress(ingress), m_tasks(tasks),
      m_alive(std::move(alive))
{}

RecorderLink::~RecorderLink() = default;

// Has to run before `start`, since `followDiscovery` does nothing without a discovery. A second
// call keeps the one already made.
void RecorderLink::prepareDiscovery()
{
    if (m_discoveryFactory && !m_discovery)
        m_discovery = m_discoveryFactory();
}

void RecorderLink::start()
{
    // Whether the box relays the full set follows the signed-in account.
    if (const auto auth = resolveDep(m_deps.authStates))
        m_authSubscription =
            auth->watch().listen([this](const std::optional<AuthState> &) { onAuthChanged(); });
    if (const auto hints = resolveDep(m_deps.pullHints)) {
        m_pullHintSubscription = hints->hints().listen([this](const RecorderPullHint &) {
            // Under the community scope a hint asks for no extra hello.
            if (relayScope() != RecorderRelayScope::Community)
                pullAgain();
        });
    }
    followDiscovery();
}

// Stops listening for boxes, while a running client and the account and hint subscriptions go on.
// The timer is stopped too, or it would subscribe again.
void RecorderLink::pause()
{
    m_discoverySubscription.cancel();
    if (m_discoveryRetryTimer)
        m_discoveryRetryTimer->stop();
}

// Drops the client and forgets the parked and foreign boxes, but keeps the account and hint
// subscriptions and publishes no state, unlike `detach`.
void RecorderLink::tearDown()
{
    cancelSubscriptions();
    m_parkedSignedOutHealth.reset();
    m_lastForeignRecorderId.reset();
}

void RecorderLink::close()
{
    // The subscriptions go before the client is disposed and the state stream closes, so that
    // nothing the client still publishes reaches `m_state`.
    m_authSubscription.cancel();
    m_pullHintSubscription.cancel();
    m_discoverySubscription.cancel();
    m_discoveryRetryTimer.reset();
    m_discoveredSubscription.cancel();
    m_stateSubscription.cancel();
    m_activitySubscription.cancel();
    m_rejectionSubscription.cancel();
    // A round still running must not reach back into the engine.
    if (m_client)
        m_client->dispose();
    m_state.close();
}

// Worked out anew at each call from the current health, session and trust, so a sign-in or
// sign-out counts at once. A missing health or session is passed as null.
RecorderRelayScope RecorderLink::relayScope() const
{
    const auto session = signedInSessionOf(m_deps);
    const auto trust = resolveDep(m_deps.recorderTrust);
    return recorderRelayScope(m_health ? &*m_health : nullptr, session ? &*session : nullptr,
                              trust ? *trust : noTrust());
}

bool RecorderLink::acceptsBearer() const
{
    const auto session = signedInSessionOf(m_deps);
    const auto trust = resolveDep(m_deps.recorderTrust);
    return zavro::boxAcceptsBearer(m_health ? &*m_health : nullptr, session ? &*session : nullptr,
                                   trust ? *trust : noTrust());
}

bool RecorderLink::connected() const
{
    return m_client && m_client->currentState() == SyncConnectionState::Connected;
}

std::string RecorderLink::peerId() const
{
    // An invalid id is replaced rather than passed on, because peer ids name stored bookkeeping.
    if (!m_health || !isValidRecorderId(m_health->recorderId))
        return RecorderIngress::unknownRecorderId;
    return m_health->recorderId;
}

void RecorderLink::pullAgain()
{
    if (connected())
        m_tasks.start(helloOnPullHint(m_client));
}

QCoro::Task<> RecorderLink::helloOnPullHint(std::shared_ptr<RecorderSyncClient> client)
{
    // Taken before the await, because the link may be gone when the hello returns; the client is
    // held by the shared pointer parameter.
    std::weak_ptr<bool> alive = m_alive;
    auto hello = co_await client->sendHello();
    if (!hello && alive.lock() && *alive.lock())
        m_log.failure("hello on a pull hint failed", hello.failure().isExpected(), hello.failure());
}

void RecorderLink::attach(std::shared_ptr<RecorderSyncClient> client, RecorderHealth health)
{
    // Must come first: it disposes `m_client` and clears `m_health`, so run later it would throw
    // away the client being attached.
    cancelSubscriptions();
    m_client = client;
    m_health = std::move(health);
    m_summary.watchClockHold(peer, client->clockHolds());
    // The listeners hold the client weakly, since a strong pointer in a listener of the client's
    // own stream could keep it alive for as long as the subscription.
    std::weak_ptr<RecorderSyncClient> weak = client;
    m_rejectionSubscription =
        client->rejection().listen([this](const std::optional<RecorderSyncRejection> &rejection) {
            m_rejection = rejection;
            m_summary.publish();
        });
    m_activitySubscription = client->activity().listen([this, weak](bool active) {
        const auto current = weak.lock();
        m_summary.onPeerSyncActivity(
            peer, active, current && current->currentState() == SyncConnectionState::Connected);
    });
    m_stateSubscription = client->state().listen([this, weak](SyncConnectionState state) {
        // A state of a client that has been replaced must not be published as the current one.
        if (weak.lock() != m_client)
            return;
        m_state.add(state);
        m_summary.publish();
        // Changes queued while the box was out of reach go out as soon as it is connected.
        if (state == SyncConnectionState::Connected)
            m_tasks.start(m_dispatch.flushPendingQueue());
    });
}

void RecorderLink::detach()
{
    cancelSubscriptions();
    // Published by hand, because the subscription that passes the client's states on was cancelled
    // just before.
    m_state.add(SyncConnectionState::Disconnected);
    m_summary.publish();
}

// Returns the link to having no box. The back-fill marks go as well, since the next client may
// face a box that was given nothing yet. Publishing `Disconnected` is left to the callers.
void RecorderLink::cancelSubscriptions()
{
    m_ingress.resetRepulls();
    m_proBackfillDone = false;
    m_tombstonesBackfilled.clear();
    m_discoveredSubscription.cancel();
    m_baseUrl.clear();
    m_stateSubscription.cancel();
    m_activitySubscription.cancel();
    m_rejectionSubscription.cancel();
    m_rejection.reset();
    // `m_client` is emptied before `dispose` runs, so whatever that call sets off already finds no
    // current client, and waiting coroutines see that theirs was dropped.
    if (auto client = std::exchange(m_client, nullptr))
        client->dispose();
    m_summary.forgetPeer(peer);
    // Callers that still need the health must hold their own copy by now.
    m_health.reset();
}

// Safe to call again: it first drops the pending retry and the old subscription, so two never
// listen side by side.
void RecorderLink::followDiscovery()
{
    if (m_discoveryRetryTimer)
        m_discoveryRetryTimer->stop();
    m_discoverySubscription.cancel();
    if (!m_discovery)
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_discoverySubscription = m_discovery->listenRounds(
        [this, alive](const std::optional<RecorderHealth> &health) {
            if (alive.lock())
                handleDiscoveryEvent(health);
        },
        [this, alive](std::exception_ptr) {
            if (!alive.lock())
                return;
            m_log.warning("recorder discovery stream failed — resubscribing");
            m_discoverySubscription.cancel();
            // The timer is created at the first failure and reused for later ones.
            if (!m_discoveryRetryTimer) {
                auto timers = m_deps.timers ? m_deps.timers : qtTimerSource();
                m_discoveryRetryTimer = timers->createTimer([this, alive] {
                    // Skips the retry if something else subscribed again during the second of
                    // waiting.
                    if (alive.lock() && !m_discoverySubscription.isActive())
                        followDiscovery();
                });
            }
            m_discoveryRetryTimer->start(1s);
        });
}

bool RecorderLink::isSignedOutAtProBox(const RecorderHealth &health) const
{
    // Without an account source there is nothing to sign in to, so a Pro box does not count as
    // signed out.
    return resolveDep(m_deps.authStates) && health.mode == RecorderMode::Pro &&
           !signedInSessionOf(m_deps);
}

bool RecorderLink::isForeignBox(const RecorderHealth &health) const
{
    return m_discovery && m_discovery->isForeignToSession(health);
}

// Checks in order: no box, signed out at a Pro box, foreign box, the box already served, and last
// a new one. Each of the first four returns, so `startClient` runs just for a box that passed the
// others.
void RecorderLink::handleDiscoveryEvent(const std::optional<RecorderHealth> &health)
{
    // A round without a box leaves a running client alone: it finds out by its own failures.
    if (!health)
        return;
    if (isSignedOutAtProBox(*health)) {
        parkWhileSignedOut(*health);
        return;
    }
    // A box got past the signed-out check, so an earlier parked one is out of date and must not be
    // resumed at the next sign-in.
    m_parkedSignedOutHealth.reset();
    if (isForeignBox(*health)) {
        parkAtForeignBox(*health);
        return;
    }
    m_lastForeignRecorderId.reset();
    // The same id and address normally keep the client. The exception is a client in
    // `WireOutdated`: while the box reports the version that was refused it is left alone, but
    // with another version a new client is built, since `connect` does nothing on an outdated one.
    const bool sameBox = m_client && m_health && m_baseUrl == health->recorderBaseUrl &&
                         m_health->recorderId == health->recorderId &&
                         !(m_client->currentState() == SyncConnectionState::WireOutdated &&
                           m_health->version != health->version);
    if (sameBox) {
        // Takes over what the box now reports, such as newly advertised entities, which the
        // back-fills below read.
        m_health = *health;
        const auto state = m_client->currentState();
        if (state == SyncConnectionState::Disconnected) {
            m_log.info("Recorder rediscovered at " + health->recorderBaseUrl +
                       " after disconnect — restarting sync");
            // `connect` publishes states, and a listener may react by replacing the client. The
            // local copy keeps this one alive, and the comparison then skips its hello.
            auto client = m_client;
            client->connect();
            if (client == m_client)
                m_tasks.start(sayHello(client));
        } else if (state == SyncConnectionState::Connected) {
            // Repeating this at each round is cheap: each back-fill remembers what it has done,
            // and new entities still get their turn.
            runBackfills();
        }
        return;
    }
    m_log.info("Recorder discovered at " + health->recorderBaseUrl + " (" + health->recorderId +
               ") — (re)connecting sync");
    startClient(*health);
}

void RecorderLink::parkWhileSignedOut(RecorderHealth health)
{
    // Copied before the health is moved away, as the log line needs it.
    const auto id = health.recorderId;
    // Remembered even with no client running, so that signing in resumes at once instead of
    // waiting for the next discovery round.
    m_parkedSignedOutHealth = std::move(health);
    if (!m_client)
        return;
    m_log.info("signed out at Pro box " + id + " — pausing recorder sync until sign-in");
    cancelSubscriptions();
    m_state.add(SyncConnectionState::Disconnected);
    m_summary.publish();
}

void RecorderLink::parkAtForeignBox(const RecorderHealth &health)
{
    // Logs once for a run of sightings of the same box, though discovery reports it again and
    // again. `handleDiscoveryEvent` clears the id when a box that is not foreign turns up.
    if (m_lastForeignRecorderId != health.recorderId) {
        m_lastForeignRecorderId = health.recorderId;
        m_log.info("Recorder " + health.recorderId +
                   " serves none of the signed-in account's organisations — no box sync with it");
    }
    if (!m_client)
        return;
    cancelSubscriptions();
    m_state.add(SyncConnectionState::Disconnected);
    m_summary.publish();
}

void RecorderLink::onAuthChanged()
{
    // The link follows the account only for the boxes discovery brings; a transport attached
    // directly stays as it is.
    if (!m_discovery) {
        m_summary.publish();
        return;
    }
    bool parked = false;
    if (m_client && m_health) {
        // A copy, because parking clears `m_health` while its value is still in use.
        const auto current = *m_health;
        if (isSignedOutAtProBox(current)) {
            parkWhileSignedOut(current);
            parked = true;
        } else if (isForeignBox(current)) {
            parkAtForeignBox(current);
        }
    }
    // Resumes a box parked by an earlier sign-out. It goes through `handleDiscoveryEvent` again,
    // so a box that is foreign to the new account is still turned away.
    if (!parked && m_parkedSignedOutHealth && !isSignedOutAtProBox(*m_parkedSignedOutHealth)) {
        const auto health = *std::exchange(m_parkedSignedOutHealth, std::nullopt);
        m_log.info("signed in at Pro box " + health.recorderId + " — resuming recorder sync");
        handleDiscoveryEvent(health);
    }
    // A wider relay scope lets the box take types it was not given before.
    const auto scope = relayScope();
    // Reacts to a step from Community to Pro alone; the first call has no earlier scope and just
    // records one.
    if (m_lastRelayScope && *m_lastRelayScope == RecorderRelayScope::Community &&
        scope == RecorderRelayScope::Pro) {
        // The mark may be left from an earlier Pro spell: after Pro, Community and Pro again, the
        // back-fill would otherwise not run. If the client is not connected yet, it runs once it
        // is.
        m_proBackfillDone = false;
        m_tasks.start(backfillProTypes());
    }
    m_lastRelayScope = scope;
    m_summary.publish();
}

// The health must not be a reference to `m_health`, which the first step clears. That step also
// means that a box failing the checks below leaves no client running, not even the previous one.
void RecorderLink::startClient(const RecorderHealth &health)
{
    cancelSubscriptions();
    // The id becomes peer names, store keys and URL segments: a box that sends a bad one gets
    // no client at all.
    if (!isValidRecorderId(health.recorderId)) {
        m_log.warning("Recorder at " + health.recorderBaseUrl +
                      " sent an invalid id — no box sync with it");
        return;
    }
    auto options = clientOptions(health);
    // Only a starting value; both branches replace it.
    Result<std::shared_ptr<RecorderSyncClient>> created = Failure::unknown("no client");
    if (m_options.createClient) {
        created = m_options.createClient(std::move(options));
    } else {
        auto http = RecorderHttpSyncClient::create(std::move(options));
        if (http)
            created = std::shared_ptr<RecorderSyncClient>(http.value());
        else
            created = http.failure();
    }
    if (!created) {
        m_log.warning("building the recorder sync client failed", created.failure());
        return;
    }
    auto client = created.value();
    attach(client, health);
    // Set after `attach`, which clears the address and cancels the subscription made below.
    // Without the address, the next round would not recognise the box and would start over.
    m_baseUrl = health.recorderBaseUrl;
    std::weak_ptr<RecorderSyncClient> weak = client;
    // A second listener beside the one in `attach`, for what concerns discovered boxes alone. It
    // is in place before `connect`, so the first states are not missed.
    m_discoveredSubscription = client->state().listen(
        [this, weak, id = health.recorderId, version = health.version](SyncConnectionState state) {
            if (weak.lock() != m_client)
                return;
            // Tells discovery which id and version speak an outdated wire, so that the refusal is
            // tied to this version of the box.
            if (state == SyncConnectionState::WireOutdated && m_discovery)
                m_discovery->rejectRecorder(id, version);
            else if (state == SyncConnectionState::Connected)
                runBackfills();
        });
    client->connect();
    // `connect` starts just the repeating hello; without this the first one would wait for the
    // timer.
    m_tasks.start(sayHello(client));
}

QCoro::Task<> RecorderLink::sayHello(std::shared_ptr<RecorderSyncClient> client)
{
    std::weak_ptr<bool> alive = m_alive;
    auto hello = co_await client->sendHello();
    if (!hello && alive.lock())
        m_log.failure("recorder hello failed", hello.failure().isExpected(), hello.failure());
}

// Session and trust are looked up at each call, so a sign-out takes the token away from a running
// client without building a new one.
std::optional<std::string> RecorderLink::bearer(const RecorderHealth &health) const
{
    const auto session = signedInSessionOf(m_deps);
    const auto trust = resolveDep(m_deps.recorderTrust);
    if (!session || !trust)
        return std::nullopt;
    // Trusted, in pro mode, sharing the account, and at the private numeric address it answered
    // at: a health answer alone proves nothing.
    return boxUserToken(health, &*session, *trust, m_options.loopbackIsLocalNetwork);
}

// None and an empty list differ: none asks for a single unscoped hello, as for the community
// scope, while an empty list syncs nothing, as when nobody is signed in.
std::optional<std::vector<std::string>>
RecorderLink::authorizedOrgIds(const RecorderHealth &health) const
{
    if (relayScope() == RecorderRelayScope::Community)
        return std::nullopt;
    const auto session = signedInSessionOf(m_deps);
    std::vector<std::string> orgs;
    if (!session)
        return orgs;
    // When the box names its organisations, the answer is those that the account has too, in the
    // session's order.
    if (!health.authorizedOrgIds.empty()) {
        for (const auto &org : session->allOrgIds())
            if (std::find(health.authorizedOrgIds.begin(), health.authorizedOrgIds.end(), org) !=
                health.authorizedOrgIds.end())
                orgs.push_back(org);
        return orgs;
    }
    // Otherwise the organisations are found through the entities the box serves. If it serves e1
    // and e2, both of organisation A, and the account is also in e3 of organisation B, the result
    // is A, once. Memberships without an organisation add nothing.
    std::set<std::string> served;
    for (const auto &entity : health.entities)
        served.insert(entity.id);
    std::set<std::string> distinct;
    for (const auto &membership : session->entityMemberships)
        if (membership.orgId && served.contains(membership.entityId) &&
            distinct.insert(*membership.orgId).second)
            orgs.push_back(*membership.orgId);
    return orgs;
}

RecorderHttpSyncOptions RecorderLink::clientOptions(const RecorderHealth &health)
{
    RecorderHttpSyncOptions o;
    o.baseUrl = health.recorderBaseUrl;
    o.recorderId = health.recorderId;
    o.nodeId = m_nodeId;
    o.timers = m_options.timers;
    // The providers may be called by a round still running after the engine went.
    std::weak_ptr<bool> alive = m_alive;
    o.bearerToken = [this, alive, health]() -> std::optional<std::string> {
        if (!alive.lock())
            return std::nullopt;
        return bearer(health);
    };
    o.authorizedOrgIds = [this, alive, health]() -> std::optional<std::vector<std::string>> {
        // An empty list, not none: none would make the round send an unscoped hello after the
        // engine is gone.
        if (!alive.lock())
            return std::vector<std::string>{};
        return authorizedOrgIds(health);
    };
    o.localVersionVector = [this, alive](std::optional<std::string> org) {
        // The lambda is no coroutine, so the failure is wrapped in a finished task of the type
        // that `localVector` returns.
        if (!alive.lock())
            return readyTask(Result<Vector>(syncEngineClosed()));
        return localVector(std::move(org));
    };
    o.changesSince = [this, alive](Vector box, std::optional<std::string> org) {
        if (!alive.lock())
            return readyTask(Result<std::vector<ChangeEntry>>(syncEngineClosed()));
        return changesSince(std::move(box), std::move(org));
    };
    o.onUplinkRejection = [this, alive, id = health.recorderId](std::vector<std::string> keys,
                                                                std::string code) {
        if (!alive.lock())
            return nothing();
        return quarantineUplink(id, std::move(keys), std::move(code));
    };
    m_ingress.serve(o);
    return o;
}

// One organisation's vector, or the one over all documents when no organisation is given, turned
// into the plain map the client works with.
QCoro::Task<Result<Vector>> RecorderLink::localVector(std::optional<std::string> orgId)
{
    SyncPeerDao peers(m_documents.database());
    Result<VersionVector> local = Failure::unknown("unread");
    if (orgId)
        local = co_await peers.computeLocalVersionVectorForOrg(*orgId);
    else
        local = co_await peers.computeLocalVersionVector();
    if (!local)
        co_return local.failure();
    co_return clockMapOf(local.value());
}

QCoro::Task<Result<std::vector<ChangeEntry>>>
RecorderLink::changesSince(Vector box, std::optional<std::string> orgId)
{
    std::weak_ptr<bool> alive = m_alive;
    // Copied because the call consumes its argument, while `orgId` is needed again for the routing
    // below.
    auto scope = orgId;
    auto changes = co_await m_documents.getChangesSince(std::move(box), std::move(scope));
    if (!alive.lock())
        co_return syncEngineClosed();
    if (!changes)
        co_return changes.failure();
    auto list = std::move(changes).value();
    // For a scoped hello, changes routed to other organisations are taken out, so the box does not
    // get them under the wrong one. An unscoped hello skips this step, but the filter for the box
    // applies to both.
    if (orgId) {
        auto routes = co_await m_transports.outboundRoutes(list);
        if (!alive.lock())
            co_return syncEngineClosed();
        if (!routes)
            co_return routes.failure();
        list = DocumentRouting::changesRoutedTo(list, routes.value(), *orgId);
    }
    auto filtered = co_await m_transports.filterRecorderChanges(std::move(list));
    co_return filtered;
}

QCoro::Task<> RecorderLink::quarantineUplink(std::string recorderId, std::vector<std::string> keys,
                                             std::string code)
{
    // Anyone on the network can answer as a box; only one that proved itself may make this
    // device withhold its own changes.
    const auto trust = resolveDep(m_deps.recorderTrust);
    // With no trust source, no box counts as confirmed, and its rejections are logged and dropped.
    if (!trust || !trust->confirmsRecorder(recorderId)) {
        m_log.warning("ignoring " + std::to_string(keys.size()) +
                      " uplink rejection(s) of the unverified box " + recorderId);
        co_return;
    }
    co_await m_reoffers.quarantineBoxUplinkRejection(std::move(keys), std::move(code));
}

// Called on each `Connected` state and on each discovery round that finds the box still connected.
void RecorderLink::runBackfills()
{
    m_tasks.start(backfillAdvertisedEntityTombstones());
    m_tasks.start(backfillProTypes());
}

QCoro::Task<> RecorderLink::backfillProTypes()
{
    if (m_proBackfillDone || !connected() || relayScope() == RecorderRelayScope::Community)
        co_return;
    // Set before the first await, so a call made while this one runs returns at once.
    // `cancelSubscriptions` and a widened scope clear it.
    m_proBackfillDone = true;
    auto client = m_client;
    std::weak_ptr<bool> alive = m_alive;
    // An empty vector holds no clock, so no change counts as known. The list is not narrowed by
    // type here: what the filter lets through is pushed.
    const Vector everything;
    auto all = co_await m_documents.getChangesSince(everything);
    if (!alive.lock())
        co_return;
    if (!all) {
        m_log.warning("pro recorder back-fill failed", all.failure());
        co_return;
    }
    auto relayable = co_await m_transports.filterRecorderChanges(std::move(all).value());
    if (!alive.lock())
        co_return;
    if (!relayable) {
        m_log.warning("pro recorder back-fill failed", relayable.failure());
        co_return;
    }
    // If the client was replaced meanwhile, the list is dropped; the new client runs its own
    // back-fill when it connects.
    if (relayable.value().empty() || client != m_client)
        co_return;
    m_log.info("pro back-fill → re-pushing " + std::to_string(relayable.value().size()) +
               " pro-type change(s) to the box");
    auto pushed = co_await client->pushChanges(std::move(relayable).value());
    if (!pushed && alive.lock())
        m_log.warning("pro recorder back-fill failed", pushed.failure());
}

// Rebuilds the deletion from the stored document with the flag's own clock, so it is the same
// deletion again and not a newer one. A missing document, another type, or a deleted flag that is
// absent or false gives none.
std::optional<ChangeEntry>
RecorderLink::entityTombstoneChange(const std::optional<CrdtDocument> &doc)
{
    if (!doc || doc->type != EntityKeys::type)
        return std::nullopt;
    const auto *deleted = doc->flags.find(DocumentKeys::deleted);
    if (!deleted || !deleted->value)
        return std::nullopt;
    return ChangeEntry{.hlc = deleted->hlc,
                       .createdAt = doc->meta.createdAt,
                       .ownerId = doc->meta.ownerId,
                       .documentId = doc->id,
                       .documentType = std::string(EntityKeys::type),
                       .operation =
                           FlagSetOperation{std::string(DocumentKeys::deleted), true, deleted->hlc},
                       .entityId = doc->meta.entityId};
}

QCoro::Task<> RecorderLink::backfillAdvertisedEntityTombstones()
{
    if (!connected() || !m_health)
        co_return;
    auto client = m_client;
    // Copied, since a discovery event may replace or clear `m_health` during the awaits in the
    // loop.
    const auto entities = m_health->entities;
    std::weak_ptr<bool> alive = m_alive;
    std::vector<ChangeEntry> tombstones;
    for (const auto &entity : entities) {
        // Holds just the entities whose tombstone was claimed. One that is not deleted is read
        // again at each round, so a later deletion is still noticed.
        if (m_tombstonesBackfilled.contains(entity.id))
            continue;
        auto stored = co_await m_documents.getDocument(entity.id);
        if (!alive.lock() || client != m_client)
            co_return;
        if (!stored) {
            m_log.warning("entity tombstone recorder back-fill failed", stored.failure());
            // A failed read ends the run before anything is claimed, so the next one starts from
            // the same place.
            co_return;
        }
        if (auto change = entityTombstoneChange(stored.value()))
            tombstones.push_back(std::move(*change));
    }
    tombstones = m_scope.filterChanges(std::move(tombstones));
    // Claimed before the push, so a second round meanwhile does not push them again.
    std::vector<std::string> claimed;
    // The insert decides, not the check in the loop: two runs may both have read e1 before either
    // claimed it, and then the first insert succeeds and the second run leaves e1 out.
    for (const auto &change : tombstones)
        if (m_tombstonesBackfilled.insert(change.documentId).second)
            claimed.push_back(change.documentId);
    if (claimed.empty())
        co_return;
    // Drops the tombstones that another run claimed in the meantime.
    std::erase_if(tombstones, [&](const ChangeEntry &change) {
        return std::find(claimed.begin(), claimed.end(), change.documentId) == claimed.end();
    });
    m_log.info("entity tombstone back-fill → removing " + std::to_string(tombstones.size()) +
               " stale recorder entity document(s)");
    auto pushed = co_await client->pushChanges(std::move(tombstones));
    if (!alive.lock())
        co_return;
    if (!pushed) {
        m_log.warning("entity tombstone recorder back-fill failed", pushed.failure());
        // Gives the claims back so that a later round tries again. After a change of client the
        // set belongs to the new one, and erasing there could undo its claims.
        if (client == m_client)
            for (const auto &id : claimed)
                m_tombstonesBackfilled.erase(id);
    }
}

} // namespace zavro
