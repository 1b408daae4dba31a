/*
 * Turns four streams (organisation ids, user id, auth state, online state) into starts, stops and
 * reconnects of sync clients. Id changes and user switches lead to spinUp and tearDown, which
 * bring m_organisations in step with the wanted ids; startClient then hands over the quarantined
 * keys and connects. A failed build or key read goes to scheduleRestart, whose timer calls spinUp
 * again if the id is still in m_wanted, so m_wanted has to be updated before a spin-up. Auth
 * states are reduced to two text keys, and a hook can fire when a key differs from the last one.
 */
#include "data/repositories/sync/cloud_sync_organisations.h"

#include "core/async/timer_source.h"
#include "core/format/sorted_join.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_auth_session.h"
#include "domain/features/online/online_state_repository.h"

#include <algorithm>

namespace zavro {

namespace {

const char *boolText(bool value)
{
    return value ? "true" : "false";
}

const char *networkName(ConnectivityStatus network)
{
    switch (network) {
    case ConnectivityStatus::Wifi: return "wifi";
    case ConnectivityStatus::MobileData: return "mobileData";
    case ConnectivityStatus::Offline: return "offline";
    }
    // Reached only by a value outside the listed enumerators, which is then logged as offline.
    return "offline";
}

} // namespace

// One map entry: a client with the subscription to its state. The subscription is cancelled before
// the client is disposed, so that a state published during shutdown does not reach onClientState.
struct CloudSyncOrganisations::Organisation
{
    std::shared_ptr<DizuvorareSyncClient> client;
    Subscription state;
};

CloudSyncOrganisations::CloudSyncOrganisations(CloudSyncOrganisationsHooks hooks,
                                               std::shared_ptr<TimerSource> timers)
    : m_hooks(std::move(hooks)), m_timers(timers ? std::move(timers) : qtTimerSource())
{}

CloudSyncOrganisations::~CloudSyncOrganisations()
{
    *m_alive = false;
    // Subscriptions and timers go first: their callbacks capture this and could otherwise start a
    // client while the loop below shuts the clients down.
    m_orgIds.cancel();
    m_userId.cancel();
    m_grants.cancel();
    m_online.cancel();
    m_restartTimers.clear();
    m_tasks.close();
    // Unlike tearDown, this calls no detach hook and leaves the entries to the map's own
    // destructor.
    for (auto &[orgId, organisation] : m_organisations) {
        organisation->state.cancel();
        organisation->client->dispose();
    }
}

void CloudSyncOrganisations::start(std::shared_ptr<AuthStateRepository> auth,
                                   std::shared_ptr<OnlineStateRepository> online)
{
    // Kept beyond the subscriptions because handleUserSwitch reads the current session from it.
    m_auth = auth;
    m_onlineRepository = online;
    if (auth) {
        m_orgIds = auth->watchOrgIds().listen(
            [this](const std::vector<std::string> &ids) { handleOrgIds(ids); });
        m_userId = auth->watchUserId().listen([this](const std::optional<std::string> &) {
            // The first value is who is signed in at start, no switch.
            if (std::exchange(m_firstUserId, false))
                return;
            handleUserSwitch();
        });
        m_grants = auth->watch().listen([this](const std::optional<AuthState> &state) {
            // A null state becomes the empty key, so a sign-out counts as a change for the
            // reconcile hook but not for the grants hook.
            const auto session = state ? std::optional(state->session) : std::nullopt;
            handleGrantsKey(grantsKey(session));
            handleReconcileKey(reconcileKey(session));
        });
    }
    if (online)
        m_online =
            online->watch().listen([this](const OnlineState &state) { handleOnlineState(state); });
}

// The user id comes first and ends at the first '|', which handleGrantsKey relies on to tell users
// apart. For user u1 who is admin of o1 the key starts with "u1|o1:true|", and losing the admin
// right turns that into "u1|o1:false|".
std::string CloudSyncOrganisations::grantsKey(const std::optional<ServerAuthSession> &session)
{
    if (!session)
        return {};
    std::vector<std::string> claims;
    for (const auto &claim : session->orgs)
        claims.push_back(claim.id + ":" + boolText(claim.isAdmin));
    std::vector<std::string> memberships;
    for (const auto &membership : session->entityMemberships) {
        std::vector<std::string> roles;
        for (const auto role : membership.roles)
            roles.emplace_back(memberRoleName(role));
        memberships.push_back(membership.entityId + ":" + sortedJoin(roles, "+") + ":" +
                              boolText(membership.isTeamAdmin) + ":" + boolText(membership.canTag) +
                              ":" + taggingModeName(membership.taggingMode));
    }
    return session->userId + "|" + sortedJoin(claims, ",") + "|" + sortedJoin(memberships, ",");
}

// Leaves roles and admin flags out, so a pure rights change alters only grantsKey. A missing id
// becomes an empty field that keeps its separator: u1 with collective organisation o1, no personal
// entity, organisation o1 and membership e1 in o1 gives "u1|o1||o1|e1:o1".
std::string CloudSyncOrganisations::reconcileKey(const std::optional<ServerAuthSession> &session)
{
    if (!session)
        return {};
    std::vector<std::string> memberships;
    for (const auto &membership : session->entityMemberships)
        memberships.push_back(membership.entityId + ":" + membership.orgId.value_or(""));
    return session->userId + "|" + session->sammelOrgId.value_or("") + "|" +
           session->personalEntityId.value_or("") + "|" + sortedJoin(session->allOrgIds(), ",") +
           "|" + sortedJoin(memberships, ",");
}

void CloudSyncOrganisations::handleReconcileKey(const std::string &key)
{
    // Before the first state the stored key is unset, which differs even from the empty key, so
    // the hook also fires when nobody is signed in at start.
    if (m_lastReconcileKey == key)
        return;
    m_lastReconcileKey = key;
    if (m_hooks.onReconcileKeyChanged)
        m_hooks.onReconcileKeyChanged();
}

void CloudSyncOrganisations::handleGrantsKey(const std::string &key)
{
    if (m_lastGrantsKey == key)
        return;
    // Gives no user for the empty key of a signed-out state, and otherwise the text before the
    // first '|'.
    const auto userOf = [](const std::string &text) -> std::optional<std::string> {
        if (text.empty())
            return std::nullopt;
        return text.substr(0, text.find('|'));
    };
    const bool seenBefore = m_lastGrantsKey.has_value();
    const bool sameUser = seenBefore && userOf(*m_lastGrantsKey) == userOf(key);
    // Stored before the hook runs, so a nested call with the same key returns early. From
    // "u1|o1:false|" to "u1|o1:true|" the hook fires; from the empty key to u1, or from u1 to u2,
    // only the stored key changes.
    m_lastGrantsKey = key;
    // Only a rights change of the same account: a sign-in, sign-out or user switch is not one.
    if (seenBefore && sameUser && userOf(key) && m_hooks.onGrantsChanged)
        m_hooks.onGrantsChanged();
}

void CloudSyncOrganisations::handleOrgIds(const std::vector<std::string> &orgIds)
{
    // Set before any spin-up below, because scheduleRestart ignores an organisation that is not
    // wanted.
    m_wanted = std::set<std::string>(orgIds.begin(), orgIds.end());
    // The ids are copied first, since tearDown erases from the map being walked and still uses its
    // id argument after the entry is gone.
    std::vector<std::string> lost;
    for (const auto &[orgId, organisation] : m_organisations)
        if (!m_wanted.contains(orgId))
            lost.push_back(orgId);
    for (const auto &orgId : lost) {
        m_log.info("Org membership lost → disconnecting dizuvorare for " + orgId);
        tearDown(orgId);
    }
    // Drops the pending restarts of lost organisations; those still wanted keep their timer and
    // its remaining wait.
    for (auto it = m_restartTimers.begin(); it != m_restartTimers.end();)
        it = m_wanted.contains(it->first) ? std::next(it) : m_restartTimers.erase(it);
    for (const auto &orgId : orgIds) {
        // An organisation waiting for its restart is left alone, so a repeated id list cannot cut
        // the back-off short.
        if (m_organisations.contains(orgId) || m_restartTimers.contains(orgId))
            continue;
        m_log.info("Org membership added → connecting dizuvorare for " + orgId);
        spinUp(orgId);
    }
}

// Rebuilds even organisations that both users share, since their clients were made under the
// previous identity; handleOrgIds alone would keep them. After a sign-out there is no state, so
// m_wanted ends up empty and nothing is started.
void CloudSyncOrganisations::handleUserSwitch()
{
    m_log.info("userId changed → rebuilding dizuvorare sync for new identity");
    tearDownAll();
    const auto state = m_auth ? m_auth->current() : std::nullopt;
    const auto ids = state ? state->session.allOrgIds() : std::vector<std::string>{};
    m_wanted = std::set<std::string>(ids.begin(), ids.end());
    for (const auto &orgId : ids)
        spinUp(orgId);
}

void CloudSyncOrganisations::tearDownAll()
{
    std::vector<std::string> present;
    for (const auto &[orgId, organisation] : m_organisations)
        present.push_back(orgId);
    for (const auto &orgId : present)
        tearDown(orgId);
    // Without pending timers or old counts, the next start of an organisation is immediate and its
    // back-off begins at the shortest wait. m_wanted stays as it is.
    m_restartTimers.clear();
    m_restartCounts.clear();
    m_connected.clear();
}

void CloudSyncOrganisations::spinUp(const std::string &orgId)
{
    if (m_organisations.contains(orgId) || !m_hooks.createClient)
        return;
    auto created = m_hooks.createClient(orgId);
    if (!created) {
        m_log.warning("dizuvorare client for " + orgId + " could not be built", created.failure());
        scheduleRestart(orgId);
        return;
    }
    auto client = std::move(created).value();
    auto organisation = std::make_unique<Organisation>();
    organisation->client = client;
    // Registered before anything can wait, so a second spin-up in the same turn is skipped.
    auto *entry = organisation.get();
    m_organisations.emplace(orgId, std::move(organisation));
    if (m_hooks.attach)
        m_hooks.attach(client);
    // Listening begins after attach and before startClient can connect, so the first Connected
    // state is not missed.
    entry->state = client->state().listen(
        [this, orgId](SyncConnectionState state) { onClientState(orgId, state); });
    m_tasks.start(startClient(orgId, client));
}

// Takes its arguments by value because the coroutine can outlive the caller's variables while it
// waits for the keys.
QCoro::Task<> CloudSyncOrganisations::startClient(std::string orgId,
                                                  std::shared_ptr<DizuvorareSyncClient> client)
{
    std::weak_ptr<bool> alive = m_alive;
    if (m_hooks.quarantinedKeys) {
        auto keys = co_await m_hooks.quarantinedKeys();
        // The weak reference expires with the supervisor, so no member may be touched after the
        // wait before this check.
        if (!alive.lock())
            co_return;
        // During the wait the organisation may have been torn down or even given another client.
        // Comparing the client as well as the id keeps an outdated start from connecting or
        // tearing down its successor.
        const auto current = m_organisations.find(orgId);
        if (current == m_organisations.end() || current->second->client != client)
            co_return;
        if (!keys) {
            // A client that never connects would leave the organisation silent: start afresh.
            m_log.warning("dizuvorare client for " + orgId + " failed to start", keys.failure());
            tearDown(orgId);
            scheduleRestart(orgId);
            co_return;
        }
        client->quarantineKeys(keys.value());
    }
    // The back-off is reset only here, once the keys are in place; a client that was built but
    // failed to get its keys keeps counting up.
    m_restartCounts.erase(orgId);
    client->connect();
}

// The count of failures in a row picks the wait: 2, 5, 15, 30 and then 60 seconds. The seventh
// failure gives min(7, 5) - 1 = 4, the last entry, so the index stays within the array.
void CloudSyncOrganisations::scheduleRestart(const std::string &orgId)
{
    if (!m_wanted.contains(orgId))
        return;
    const int count = ++m_restartCounts[orgId];
    const auto index = static_cast<std::size_t>(std::min(count, 5) - 1);
    std::weak_ptr<bool> alive = m_alive;
    auto timer = m_timers->createTimer([this, alive, orgId] {
        if (!alive.lock())
            return;
        // A timer may destroy itself from its callback; the spin-up may arm a new one.
        m_restartTimers.erase(orgId);
        if (m_wanted.contains(orgId))
            spinUp(orgId);
    });
    timer->start(restartDelays[index]);
    m_restartTimers.insert_or_assign(orgId, std::move(timer));
}

// Does nothing for an unknown id. The restart count is kept on purpose of the back-off:
// startClient calls this right before scheduleRestart, which raises the count.
void CloudSyncOrganisations::tearDown(const std::string &orgId)
{
    auto found = m_organisations.find(orgId);
    if (found == m_organisations.end())
        return;
    // Taken out of the map before any hook runs, so a nested call to client() or tearDown no
    // longer finds it, while the local pointer keeps the client alive until it is disposed.
    auto organisation = std::move(found->second);
    m_organisations.erase(found);
    organisation->state.cancel();
    m_connected.erase(orgId);
    if (m_hooks.detach)
        m_hooks.detach(orgId);
    organisation->client->dispose();
}

void CloudSyncOrganisations::onClientState(const std::string &orgId, SyncConnectionState state)
{
    if (state != SyncConnectionState::Connected) {
        m_connected.erase(orgId);
        return;
    }
    // Read before the insert. If a connects and then b, the hook gets true for a and false for b;
    // once both have dropped, the next one gets true again. A repeated Connected state inserts
    // nothing and fires no hook.
    const bool first = m_connected.empty();
    if (m_connected.insert(orgId).second && m_hooks.onReachable)
        m_hooks.onReachable(orgId, first);
}

void CloudSyncOrganisations::handleOnlineState(const OnlineState &state)
{
    // The first state only sets the point of comparison; reconnects need a change from lost to
    // regained.
    const auto previous = std::exchange(m_lastOnline, state);
    if (!previous)
        return;
    const bool networkRegained = previous->isOffline() && !state.isOffline();
    const bool serverRegained = !previous->serverReachable && state.serverReachable;
    if (!networkRegained && !serverRegained)
        return;
    // A regained network affects every client, a regained server only those that still require a
    // hello. The clients are collected first, so a reconnect that leads to a change of
    // m_organisations cannot disturb the walk.
    std::vector<std::shared_ptr<DizuvorareSyncClient>> candidates;
    for (const auto &[orgId, organisation] : m_organisations)
        if (networkRegained || organisation->client->helloRequired())
            candidates.push_back(organisation->client);
    if (candidates.empty())
        return;
    m_log.info(std::string("reachability regained (network=") + networkName(state.network) +
               ", server=" + boolText(state.serverReachable) + ") → hello for " +
               std::to_string(candidates.size()) + " Dizuvorare client(s)");
    for (const auto &client : candidates)
        m_tasks.start(client->reconnect());
}

std::vector<std::string> CloudSyncOrganisations::organisations() const
{
    std::vector<std::string> ids;
    for (const auto &[orgId, organisation] : m_organisations)
        ids.push_back(orgId);
    return ids;
}

// Null when the organisation has no client, which includes the time it waits for a restart.
std::shared_ptr<DizuvorareSyncClient> CloudSyncOrganisations::client(const std::string &orgId) const
{
    const auto found = m_organisations.find(orgId);
    return found == m_organisations.end() ? nullptr : found->second->client;
}

} // namespace zavro
