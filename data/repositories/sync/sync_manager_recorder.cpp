/*
 * Ties the sync engine to a recorder box on the network. Discovery rounds and sign-in changes
 * decide whether a client is started, kept or parked, and the client calls back into the engine
 * for tokens, vectors, changes, holes and incoming messages. A box that passes the sign-in and
 * organisation checks goes from handleDiscoveryEvent to startRecorderClient, which attaches the
 * client, connects and says hello; reaching Connected then starts the two back-fills. Discovery
 * handlers and client providers hold a weak copy of m_alive and test it before using the engine.
 * The back-fills also compare their client with m_recorder, because it can be replaced while they
 * wait.
 */
#include "data/repositories/sync/sync_manager_impl.h"

#include "core/async/timer_source.h"
#include "data/repositories/box/box_bearer.h"
#include "data/repositories/sync/recorder_http_sync_client.h"
#include "data/repositories/sync/recorder_sync_client.h"
#include "data/services/zavro_db/dao/sync_hole_dao.h"
#include "data/services/zavro_db/dao/sync_peer_dao.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/box/recorder_discovery_feed.h"
#include "domain/features/box/recorder_id.h"
#include "domain/features/box/recorder_trust.h"

#include <nlohmann/json.hpp>

#include <algorithm>

namespace zavro {

using namespace std::chrono_literals;

namespace {

using Vector = std::map<std::string, Hlc>;

// Wraps a value that is already known in a finished task. The provider lambdas are plain functions
// that return either this or a member coroutine's task, so no lambda capture has to survive a
// suspension.
template <typename T> QCoro::Task<T> readyValue(T value)
{
    co_return value;
}

QCoro::Task<> nothing()
{
    co_return;
}

// The answer of providers and coroutines that find the engine gone: a cancellation, so it can be
// told apart from a storage failure.
Failure engineClosed()
{
    return Failure::cancelled("SyncManager closed");
}

// A node listed twice keeps its last clock, because insert_or_assign overwrites.
Vector toMap(const VersionVector &vector)
{
    Vector out;
    for (const auto &[node, hlc] : vector)
        out.insert_or_assign(node, hlc);
    return out;
}

/// The page sizes of the holes a hello lists: a scoped hello takes this many of its
/// organisation's and as many unscoped ones, an unscoped hello twice as many unscoped ones.
constexpr int holePageLimit = 200;
// Either kind of hello therefore asks for up to 400 holes: 200 scoped plus 200 unscoped, or 400
// unscoped.
constexpr int unscopedHolePageLimit = 400;

} // namespace

// Subscribes to discovery, and is also what the retry timer calls after a failed stream. The timer
// and the old subscription are stopped first, so two subscriptions never deliver the same round.
// Without a discovery source it only undoes what was there.
void SyncManagerImpl::connectRecorder()
{
    if (m_discoveryRetryTimer)
        m_discoveryRetryTimer->stop();
    m_discoverySubscription.cancel();
    if (!m_recorderDiscovery)
        return;
    std::weak_ptr<bool> alive = m_alive;
    m_discoverySubscription = m_recorderDiscovery->listenRounds(
        [this, alive](const std::optional<RecorderHealth> &health) {
            if (alive.lock())
                handleDiscoveryEvent(health);
        },
        [this, alive](std::exception_ptr) {
            if (!alive.lock())
                return;
            m_log.warning("recorder discovery stream failed — resubscribing");
            // Cancelling makes isActive() false, which the timer callback needs to see before it
            // reconnects.
            m_discoverySubscription.cancel();
            // The timer is created once and reused for later failures, from the injected source if
            // there is one, otherwise from Qt's.
            if (!m_discoveryRetryTimer) {
                auto timers = m_deps.timers ? m_deps.timers : qtTimerSource();
                m_discoveryRetryTimer = timers->createTimer([this, alive] {
                    if (alive.lock() && !m_discoverySubscription.isActive())
                        connectRecorder();
                });
            }
            // The delay is fixed: a stream that keeps failing is tried again about once a second.
            m_discoveryRetryTimer->start(1s);
        });
}

// True only when an auth repository exists, the box runs in Pro mode and nobody is signed in.
// Without a repository there is no sign-in to wait for, so the box is never parked for it.
bool SyncManagerImpl::isSignedOutAtProBox(const RecorderHealth &health) const
{
    return resolveDep(m_deps.authStates) && health.mode == RecorderMode::Pro && !signedInSession();
}

bool SyncManagerImpl::isForeignBox(const RecorderHealth &health) const
{
    return m_recorderDiscovery && m_recorderDiscovery->isForeignToSession(health);
}

// Sorts one discovery round into parked, foreign, known or new box. The sign-in check comes first
// because only that path stores the health from which a later sign-in resumes.
void SyncManagerImpl::handleDiscoveryEvent(const std::optional<RecorderHealth> &health)
{
    // A round without a box leaves a running client alone: it finds out by its own failures.
    if (!health)
        return;
    if (isSignedOutAtProBox(*health)) {
        parkRecorderSyncWhileSignedOut(*health);
        return;
    }
    m_parkedSignedOutHealth.reset();
    if (isForeignBox(*health)) {
        parkRecorderSyncAtForeignBox(*health);
        return;
    }
    // Forgetting the id lets the foreign-box message be logged again if that box comes back after
    // a usable one.
    m_lastForeignRecorderId.reset();
    // The same address and id mean the running client stays, with one exception: a client stopped
    // as WireOutdated is rebuilt once the box reports another version. If version 1.4 was refused,
    // a round that still says 1.4 changes nothing, while one that says 1.5 makes sameBox false and
    // starts a new client.
    const bool sameBox = m_recorder && m_recorderHealth &&
                         m_recorderBaseUrl == health->recorderBaseUrl &&
                         m_recorderHealth->recorderId == health->recorderId &&
                         !(m_recorder->currentState() == SyncConnectionState::WireOutdated &&
                           m_recorderHealth->version != health->version);
    if (sameBox) {
        // Refreshed on each round, so the tombstone back-fill below works from the entities the
        // box lists now.
        m_recorderHealth = *health;
        const auto state = m_recorder->currentState();
        if (state == SyncConnectionState::Disconnected) {
            m_log.info("Recorder rediscovered at " + health->recorderBaseUrl +
                       " after disconnect — restarting sync");
            // The local copy keeps the client alive through connect(). The comparison afterwards
            // skips the hello if m_recorder was replaced or dropped during that call.
            auto client = m_recorder;
            client->connect();
            if (client == m_recorder)
                m_tasks.start(helloToRecorder(client));
        } else if (state == SyncConnectionState::Connected) {
            // Repeating this on each round gives tombstones whose push failed another chance; work
            // already claimed is skipped.
            runRecorderBackfills();
        }
        return;
    }
    m_log.info("Recorder discovered at " + health->recorderBaseUrl + " (" + health->recorderId +
               ") — (re)connecting sync");
    startRecorderClient(*health);
}

// Stores the health even when no client is running, so that onAuthChangedForRecorder can start one
// at sign-in without waiting for the next round.
void SyncManagerImpl::parkRecorderSyncWhileSignedOut(RecorderHealth health)
{
    // Copied before the move below empties health; the log line still needs it.
    const auto id = health.recorderId;
    m_parkedSignedOutHealth = std::move(health);
    if (!m_recorder)
        return;
    m_log.info("signed out at Pro box " + id + " — pausing recorder sync until sign-in");
    cancelRecorderSubscriptions();
    m_recorderState.add(SyncConnectionState::Disconnected);
    updateSyncState();
}

// Unlike the signed-out case, no health is kept, so a link parked here comes back only through a
// later discovery event.
void SyncManagerImpl::parkRecorderSyncAtForeignBox(const RecorderHealth &health)
{
    // Rounds repeat, so the message is logged once per foreign box and not on each round.
    if (m_lastForeignRecorderId != health.recorderId) {
        m_lastForeignRecorderId = health.recorderId;
        m_log.info("Recorder " + health.recorderId +
                   " serves none of the signed-in account's organisations — no box sync with it");
    }
    if (!m_recorder)
        return;
    cancelRecorderSubscriptions();
    m_recorderState.add(SyncConnectionState::Disconnected);
    updateSyncState();
}

// Applies the discovery checks again to the current box after the account changed, then resumes a
// parked box if the new session allows it, and lastly looks for a wider relay scope.
void SyncManagerImpl::onAuthChangedForRecorder()
{
    // The link follows the account only for the boxes discovery brings; a transport attached
    // directly stays as it is.
    if (!m_recorderDiscovery) {
        updateSyncState();
        return;
    }
    bool parked = false;
    if (m_recorder && m_recorderHealth) {
        // A copy, so the parking calls do not depend on m_recorderHealth while the link is being
        // torn down.
        const auto current = *m_recorderHealth;
        if (isSignedOutAtProBox(current)) {
            parkRecorderSyncWhileSignedOut(current);
            parked = true;
        } else if (isForeignBox(current)) {
            parkRecorderSyncAtForeignBox(current);
        }
    }
    if (!parked && m_parkedSignedOutHealth && !isSignedOutAtProBox(*m_parkedSignedOutHealth)) {
        // The slot is emptied before the health is replayed as a discovery event. The replay still
        // runs the foreign-box check, so signing in to an unrelated account does not start a
        // client.
        const auto health = *std::exchange(m_parkedSignedOutHealth, std::nullopt);
        m_log.info("signed in at Pro box " + health.recorderId + " — resuming recorder sync");
        handleDiscoveryEvent(health);
    }
    // A wider relay scope lets the box take types it was not given before.
    const auto scope = relayScope();
    // Only a step from Community to Pro counts. On the first call m_lastRelayScope is unset and
    // nothing is pushed here.
    if (m_lastRelayScope && *m_lastRelayScope == RecorderRelayScope::Community &&
        scope == RecorderRelayScope::Pro) {
        // Must be cleared before the back-fill starts, which returns at once while the flag is
        // set. If the box is not connected, the flag stays false and the next Connected state runs
        // the back-fill.
        m_proBackfillDone = false;
        m_tasks.start(backfillRecorderProTypes());
    }
    m_lastRelayScope = scope;
    updateSyncState();
}

// Replaces the client. The old link is dropped before the new box is checked, so an invalid id or
// a failed build leaves no box sync running.
void SyncManagerImpl::startRecorderClient(const RecorderHealth &health)
{
    cancelRecorderSubscriptions();
    // The id becomes peer names, store keys and URL segments: a box that sends a bad one gets
    // no client at all.
    if (!isValidRecorderId(health.recorderId)) {
        m_log.warning("Recorder at " + health.recorderBaseUrl +
                      " sent an invalid id — no box sync with it");
        return;
    }
    auto options = recorderClientOptions(health);
    Result<std::shared_ptr<RecorderSyncClient>> created = Failure::unknown("no client");
    // A factory supplied through the link settings takes the place of the HTTP client.
    if (m_recorderLink.createClient) {
        created = m_recorderLink.createClient(std::move(options));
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
    attachRecorderClient(client, health);
    m_recorderBaseUrl = health.recorderBaseUrl;
    // The listener holds the client weakly, as a strong reference would let the client's own state
    // subscription keep it alive.
    std::weak_ptr<RecorderSyncClient> weak = client;
    // Listening begins before connect(), so the first state changes are not missed.
    m_recorderLinkSubscription = client->state().listen(
        [this, weak, id = health.recorderId, version = health.version](SyncConnectionState state) {
            // A late state from a client that has been replaced must not reject the new box or
            // start its back-fills.
            if (weak.lock() != m_recorder)
                return;
            // Discovery is told the id together with the version, so the refusal concerns this
            // version of the box.
            if (state == SyncConnectionState::WireOutdated && m_recorderDiscovery)
                m_recorderDiscovery->rejectRecorder(id, version);
            else if (state == SyncConnectionState::Connected)
                runRecorderBackfills();
        });
    client->connect();
    m_tasks.start(helloToRecorder(client));
}

// Taking the shared pointer by value keeps the client alive until the hello is answered, even if
// the engine moves on to another. A failure is only logged, and only while the engine still
// exists.
QCoro::Task<> SyncManagerImpl::helloToRecorder(std::shared_ptr<RecorderSyncClient> client)
{
    std::weak_ptr<bool> alive = m_alive;
    auto hello = co_await client->sendHello();
    if (!hello && alive.lock())
        m_log.failure("recorder hello failed", hello.failure().isExpected(), hello.failure());
}

// Reads the session at the time of the call, so after a sign-out the same client gets no token.
std::optional<std::string> SyncManagerImpl::recorderBearer(const RecorderHealth &health) const
{
    const auto session = signedInSession();
    const auto trust = resolveDep(m_deps.recorderTrust);
    if (!session || !trust)
        return std::nullopt;
    // Trusted, in pro mode, sharing the account, and at the private numeric address it answered
    // at: a health answer alone proves nothing.
    return boxUserToken(health, &*session, *trust, m_recorderLink.loopbackIsLocalNetwork);
}

// Has three kinds of answer: no value in Community scope, an empty list when nobody is signed in
// or nothing matches, and otherwise the organisations shared with the box. Callers must keep no
// value and an empty list apart.
std::optional<std::vector<std::string>>
SyncManagerImpl::recorderAuthorizedOrgIds(const RecorderHealth &health) const
{
    if (relayScope() == RecorderRelayScope::Community)
        return std::nullopt;
    const auto session = signedInSession();
    std::vector<std::string> orgs;
    if (!session)
        return orgs;
    // A box that names its organisations is taken at that list, cut down to the session's own: box
    // {A, B} and session {B, C} give {B}. An empty overlap is final and does not fall through to
    // the entities.
    if (!health.authorizedOrgIds.empty()) {
        for (const auto &org : session->allOrgIds())
            if (std::find(health.authorizedOrgIds.begin(), health.authorizedOrgIds.end(), org) !=
                health.authorizedOrgIds.end())
                orgs.push_back(org);
        return orgs;
    }
    std::set<std::string> served;
    for (const auto &entity : health.entities)
        served.insert(entity.id);
    // Otherwise the organisations follow from the entities the box serves. If it serves e1 and e2,
    // and both memberships belong to organisation A, the set lets A through once; memberships
    // without an organisation are skipped.
    std::set<std::string> distinct;
    for (const auto &membership : session->entityMemberships)
        if (membership.orgId && served.contains(membership.entityId) &&
            distinct.insert(*membership.orgId).second)
            orgs.push_back(*membership.orgId);
    return orgs;
}

RecorderHttpSyncOptions SyncManagerImpl::recorderClientOptions(const RecorderHealth &health)
{
    RecorderHttpSyncOptions o;
    o.baseUrl = health.recorderBaseUrl;
    o.recorderId = health.recorderId;
    o.nodeId = m_nodeId;
    o.timers = m_recorderLink.timers;
    // The providers may be called by a round still running after the engine went.
    std::weak_ptr<bool> alive = m_alive;
    // The health is captured by value because the client calls this long after the reference
    // passed in has ended.
    o.bearerToken = [this, alive, health]() -> std::optional<std::string> {
        if (!alive.lock())
            return std::nullopt;
        return recorderBearer(health);
    };
    o.authorizedOrgIds = [this, alive, health]() -> std::optional<std::vector<std::string>> {
        // An empty list, not a missing value, because a missing value is the answer for Community
        // scope.
        if (!alive.lock())
            return std::vector<std::string>{};
        return recorderAuthorizedOrgIds(health);
    };
    o.localVersionVector = [this, alive](std::optional<std::string> org) {
        if (!alive.lock())
            return readyValue(Result<Vector>(engineClosed()));
        return recorderLocalVector(std::move(org));
    };
    o.advertisedVector = [this, alive](Vector local, std::optional<std::string> org) {
        if (!alive.lock())
            return readyValue(std::move(local));
        return recorderAdvertisedVector(std::move(local), std::move(org));
    };
    o.changesSince = [this, alive](Vector box, std::optional<std::string> org) {
        if (!alive.lock())
            return readyValue(Result<std::vector<ChangeEntry>>(engineClosed()));
        return recorderChangesSince(std::move(box), std::move(org));
    };
    o.deferredHlcs = [this, alive]() {
        std::vector<std::string> clocks;
        if (!alive.lock())
            return clocks;
        std::set<std::string> distinct;
        for (const auto &key : m_partitioner.deferredKeys()) {
            // The clock is the part of the key before the first NUL. Keys "c1\0a" and "c1\0b"
            // yield "c1" once, and a key without a NUL is taken whole.
            auto clock = key.substr(0, key.find('\0'));
            if (distinct.insert(clock).second)
                clocks.push_back(std::move(clock));
        }
        return clocks;
    };
    o.holePage = [this, alive](std::optional<std::string> org) {
        if (!alive.lock())
            return readyValue(Result<std::vector<SyncHole>>(engineClosed()));
        return recorderHolePage(std::move(org));
    };
    // The id is bound when the client is built, so a late rejection is judged against the box that
    // sent it, not the one connected by then.
    o.onUplinkRejection = [this, alive, id = health.recorderId](std::vector<std::string> keys,
                                                                std::string code) {
        if (!alive.lock())
            return nothing();
        return quarantineUplinkOfBox(id, std::move(keys), std::move(code));
    };
    o.onMessage = [this, alive](nlohmann::ordered_json message) {
        if (!alive.lock())
            return readyValue(Result<void>(engineClosed()));
        return handleRecorderMessage(std::move(message));
    };
    return o;
}

QCoro::Task<Result<Vector>> SyncManagerImpl::recorderLocalVector(std::optional<std::string> orgId)
{
    SyncPeerDao peers(m_documents.database());
    Result<VersionVector> local = Failure::unknown("unread");
    if (orgId)
        local = co_await peers.computeLocalVersionVectorForOrg(*orgId);
    else
        local = co_await peers.computeLocalVersionVector();
    if (!local)
        co_return local.failure();
    co_return toMap(local.value());
}

// Narrows the stored changes in steps: those newer than the box's vector, then for a scoped
// request those routed to the organisation, then those the recorder filter lets through. A failure
// at any step ends the request without a partial list.
QCoro::Task<Result<std::vector<ChangeEntry>>>
SyncManagerImpl::recorderChangesSince(Vector box, std::optional<std::string> orgId)
{
    std::weak_ptr<bool> alive = m_alive;
    // The storage call consumes this copy; orgId itself is needed again for the routing below.
    auto scope = orgId;
    auto changes = co_await m_documents.getChangesSince(std::move(box), std::move(scope));
    if (!alive.lock())
        co_return engineClosed();
    if (!changes)
        co_return changes.failure();
    auto list = std::move(changes).value();
    if (orgId) {
        auto routed = co_await filterChangesForDizuvorareOrg(std::move(list), *orgId);
        if (!alive.lock())
            co_return engineClosed();
        if (!routed)
            co_return routed.failure();
        list = std::move(routed).value();
    }
    auto filtered = co_await filterRecorderChanges(std::move(list));
    co_return filtered;
}

QCoro::Task<Result<std::vector<SyncHole>>>
SyncManagerImpl::recorderHolePage(std::optional<std::string> orgId)
{
    std::weak_ptr<bool> alive = m_alive;
    const auto boxId = recorderPeerId();
    // Parked changes whose rights have come go back to the holes before the page is taken.
    auto released = co_await releaseParkedRecorderChanges(boxId, std::nullopt);
    if (!alive.lock())
        co_return engineClosed();
    // A failed release is not fatal: the page is still taken, just without the changes that stayed
    // parked.
    if (!released)
        m_log.warning("releasing parked recorder changes failed", released.failure());
    SyncHoleDao dao(m_documents.database());
    std::vector<SyncHole> holes;
    const std::string unscoped;
    if (orgId) {
        auto scoped = co_await dao.nextSyncHolePage(holePageLimit, *orgId, boxId);
        // The DAO reads the engine's database, which goes with the engine.
        if (!alive.lock())
            co_return engineClosed();
        if (!scoped)
            co_return scoped.failure();
        holes = std::move(scoped).value();
    }
    // Scoped holes come first in the result, followed by the unscoped ones.
    const int rest = orgId ? holePageLimit : unscopedHolePageLimit;
    auto general = co_await dao.nextSyncHolePage(rest, unscoped, boxId);
    if (!general)
        co_return general.failure();
    for (auto &hole : general.value())
        holes.push_back(std::move(hole));
    co_return holes;
}

QCoro::Task<> SyncManagerImpl::quarantineUplinkOfBox(std::string recorderId,
                                                     std::vector<std::string> keys,
                                                     std::string code)
{
    // Anyone on the network can answer as a box; only one that proved itself may make this
    // device withhold its own changes.
    const auto trust = resolveDep(m_deps.recorderTrust);
    // Without a trust store no box counts as confirmed, and its rejections are dropped.
    if (!trust || !trust->confirmsRecorder(recorderId)) {
        m_log.warning("ignoring " + std::to_string(keys.size()) +
                      " uplink rejection(s) of the unverified box " + recorderId);
        co_return;
    }
    co_await m_reoffers.quarantineBoxUplinkRejection(std::move(keys), std::move(code));
}

// Safe to call repeatedly, since each task returns early when it is not connected or its work is
// already claimed.
void SyncManagerImpl::runRecorderBackfills()
{
    m_tasks.start(backfillAdvertisedEntityTombstones());
    m_tasks.start(backfillRecorderProTypes());
}

// Pushes the changes the box may take under a Pro scope, taken from the whole local history and
// not just from what is new.
QCoro::Task<> SyncManagerImpl::backfillRecorderProTypes()
{
    if (m_proBackfillDone || !recorderConnected() || relayScope() == RecorderRelayScope::Community)
        co_return;
    // Set before the first wait, so a Connected event and a discovery round arriving together do
    // not both push the history.
    m_proBackfillDone = true;
    auto client = m_recorder;
    std::weak_ptr<bool> alive = m_alive;
    // An empty vector names no known clocks, so nothing is held back as already seen.
    const Vector everything;
    auto all = co_await m_documents.getChangesSince(everything);
    if (!alive.lock())
        co_return;
    if (!all) {
        m_log.warning("pro recorder back-fill failed", all.failure());
        co_return;
    }
    auto relayable = co_await filterRecorderChanges(std::move(all).value());
    if (!alive.lock())
        co_return;
    if (!relayable) {
        m_log.warning("pro recorder back-fill failed", relayable.failure());
        co_return;
    }
    // The history was collected for this client; if another has taken over meanwhile, nothing is
    // sent.
    if (relayable.value().empty() || client != m_recorder)
        co_return;
    m_log.info("pro back-fill → re-pushing " + std::to_string(relayable.value().size()) +
               " pro-type change(s) to the box");
    auto pushed = co_await client->pushChanges(std::move(relayable).value());
    if (!pushed && alive.lock())
        m_log.warning("pro recorder back-fill failed", pushed.failure());
}

// Rebuilds the deletion of an entity as a change. Other document types, a missing flag and a flag
// set to false give no value.
std::optional<ChangeEntry>
SyncManagerImpl::entityTombstoneChange(const std::optional<CrdtDocument> &doc)
{
    if (!doc || doc->type != "entity")
        return std::nullopt;
    const auto *deleted = doc->flags.find("deleted");
    if (!deleted || !deleted->value)
        return std::nullopt;
    // Carries the clock of the stored flag and not a new one, so a repeated push describes the
    // same deletion and not a later one.
    return ChangeEntry{.hlc = deleted->hlc,
                       .createdAt = doc->meta.createdAt,
                       .ownerId = doc->meta.ownerId,
                       .documentId = doc->id,
                       .documentType = "entity",
                       .operation = FlagSetOperation{"deleted", true, deleted->hlc},
                       .entityId = doc->meta.entityId};
}

// Looks for entities the box still lists although they are deleted locally, and sends it those
// deletions.
QCoro::Task<> SyncManagerImpl::backfillAdvertisedEntityTombstones()
{
    if (!recorderConnected() || !m_recorderHealth)
        co_return;
    auto client = m_recorder;
    // Copied because a discovery round can replace m_recorderHealth while the documents are being
    // read.
    const auto entities = m_recorderHealth->entities;
    std::weak_ptr<bool> alive = m_alive;
    std::vector<ChangeEntry> tombstones;
    for (const auto &entity : entities) {
        if (m_tombstonesBackfilled.contains(entity.id))
            continue;
        auto stored = co_await m_documents.getDocument(entity.id);
        if (!alive.lock() || client != m_recorder)
            co_return;
        if (!stored) {
            m_log.warning("entity tombstone recorder back-fill failed", stored.failure());
            // Nothing has been claimed yet, so the next run simply starts over.
            co_return;
        }
        if (auto change = entityTombstoneChange(stored.value()))
            tombstones.push_back(std::move(*change));
    }
    // Filtered before the claim, so a tombstone held back here is not marked as pushed.
    tombstones = m_diagnosticScope.filterChanges(std::move(tombstones));
    // Claimed before the push, so a second round meanwhile does not push them again.
    std::vector<std::string> claimed;
    // Another run may have claimed ids during the reads. If it took e1 and this one collected e1
    // and e2, only e2 is inserted, and the erase below leaves only e2 to push.
    for (const auto &change : tombstones)
        if (m_tombstonesBackfilled.insert(change.documentId).second)
            claimed.push_back(change.documentId);
    if (claimed.empty())
        co_return;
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
        // A failed push gives its ids back for the next round. Once the client has been replaced
        // they are left alone, since claims made for the new one could be undone.
        if (client == m_recorder)
            for (const auto &id : claimed)
                m_tombstonesBackfilled.erase(id);
    }
}

} // namespace zavro
