/*
 * Names and builds the push channels and keeps the set of attached ones in step with the account.
 * The two subscribers turn auth state into wanted keys, each with a build function, and hand them
 * to their SyncChannelSet; a change of user or a return of the network asks the set to reattach
 * everything. SyncChannelSet records such requests in flags, and its single drain coroutine
 * carries them out, stopping and starting listeners one at a time. Building is deferred until
 * drain reaches a key, so each attach gets a new channel from ReverbPushChannelFactory.
 */
#include "data/services/push/sync_channel_subscribers.h"

#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/online/online_state_repository.h"

#include <algorithm>
#include <exception>
#include <set>
#include <utility>

namespace zavro {

namespace {

// Holds its own share of the server, since the wait can outlast the caller's.
QCoro::Task<std::string> sessionToken(std::shared_ptr<ServerRepo> server)
{
    auto session = co_await server->getAuthSession();
    // Two cases end in an empty token: the lookup gave no result, or it gave a result that holds
    // no session.
    if (!session || !session->has_value())
        co_return std::string();
    std::string token = (*session)->token;
    co_return token;
}

bool isOnline(const OnlineState &state)
{
    // Any status other than Offline counts as online.
    return state.network != ConnectivityStatus::Offline;
}

// Works on a copy, so two sets can be compared regardless of order while the caller's order, which
// is the attach order, stays as it was.
std::vector<SyncChannelSpec> sortedSpecs(std::vector<SyncChannelSpec> specs)
{
    std::sort(specs.begin(), specs.end(),
              [](const auto &a, const auto &b) { return a.key < b.key; });
    return specs;
}

} // namespace

ReverbPushChannelFactory::ReverbPushChannelFactory(PushChannelConfig config, PushChannelSeams seams)
    : m_config(std::move(config)), m_seams(std::move(seams))
{}

PushTokenProvider ReverbPushChannelFactory::tokenFrom(std::shared_ptr<ServerRepo> server)
{
    // The session is read again on each call of the provider, so a token replaced in the meantime
    // is picked up.
    return [server] { return sessionToken(server); };
}

std::shared_ptr<ReverbPushChannel>
ReverbPushChannelFactory::forChannel(std::string channelName) const
{
    // Copied because only the name differs per channel; m_config stays as the template for the
    // next one.
    PushChannelConfig config = m_config;
    config.channelName = std::move(channelName);
    return ReverbPushChannel::create(std::move(config), m_seams);
}

std::shared_ptr<ReverbPushChannel>
ReverbPushChannelFactory::forUser(const std::string &userId) const
{
    return forChannel("private-user." + userId);
}

std::shared_ptr<ReverbPushChannel> ReverbPushChannelFactory::forOrg(const std::string &orgId) const
{
    return forChannel("private-sync.org." + orgId);
}

std::shared_ptr<ReverbPushChannel>
ReverbPushChannelFactory::forOrgAdminSync(const std::string &orgId) const
{
    return forChannel("private-sync.org." + orgId + ".admins");
}

std::shared_ptr<ReverbPushChannel>
ReverbPushChannelFactory::forEntitySync(const std::string &entityId) const
{
    return forChannel("private-sync.entity." + entityId);
}

std::shared_ptr<ReverbPushChannel>
ReverbPushChannelFactory::forEntityTrainerSync(const std::string &entityId) const
{
    return forChannel("private-sync.entity." + entityId + ".trainers");
}

std::shared_ptr<ReverbPushChannel>
ReverbPushChannelFactory::forSession(const std::string &sessionId) const
{
    return forChannel("private-sync.session." + sessionId);
}

// Lists memberships first, then organisations. A membership in E1 with canTag plus an administered
// organisation O1 gives "private-sync.entity.E1", "private-sync.entity.E1.trainers" and
// "private-sync.org.O1.admins". These keys are spelled out here a second time and must stay equal
// to the names the factory builds, since the set compares and logs keys but connects through the
// factory.
std::vector<SyncChannelSpec> syncChannelSpecsFor(const std::optional<AuthState> &state)
{
    std::vector<SyncChannelSpec> specs;
    // No state means no channels, so reconciling with this result detaches everything.
    if (!state)
        return specs;
    for (const auto &membership : state->session.entityMemberships) {
        specs.push_back({membership.entityId, "private-sync.entity." + membership.entityId,
                         SyncChannelSpec::Kind::entity});
        if (membership.isTeamAdmin || membership.canTag) {
            specs.push_back({membership.entityId,
                             "private-sync.entity." + membership.entityId + ".trainers",
                             SyncChannelSpec::Kind::entityTrainer});
        }
    }
    for (const auto &org : state->session.orgs) {
        if (org.isAdmin) {
            specs.push_back({org.id, "private-sync.org." + org.id + ".admins",
                             SyncChannelSpec::Kind::orgAdmin});
        }
    }
    return specs;
}

SyncChannelSet::SyncChannelSet(std::string loggerName) : m_logger(std::move(loggerName)) {}

SyncChannelSet::~SyncChannelSet()
{
    *m_alive = false;
    // The flag is cleared first, so a drain that resumes after this returns without touching
    // members.
    m_tasks.close();
}

void SyncChannelSet::reconcile(std::vector<Wanted> wanted)
{
    // The new wish replaces the old one whole. A running drain sees m_dirty when its current step
    // ends, so several calls during one wait collapse into the last.
    m_wanted = std::move(wanted);
    m_dirty = true;
    if (!m_running)
        m_tasks.start(drain());
}

void SyncChannelSet::reattachAll()
{
    // Leaves m_wanted as it is: the same keys are built again, which gives them new channels.
    m_rebuild = true;
    if (!m_running)
        m_tasks.start(drain());
}

std::vector<std::string> SyncChannelSet::attachedKeys() const
{
    std::vector<std::string> keys;
    for (const auto &[key, listener] : m_attached)
        keys.push_back(key);
    return keys;
}

// Each pass first detaches, then attaches. With A and B attached and B and C wanted, it stops A,
// keeps B and starts C; on a rebuild it stops A and B, then starts B and C.
QCoro::Task<> SyncChannelSet::drain()
{
    // The one chain every change runs on: it is marked running before its first wait, so a change
    // arriving meanwhile only updates the wish, and the loop picks it up when the step ends.
    auto alive = m_alive;
    m_running = true;
    while (m_dirty || m_rebuild) {
        // Both flags are cleared before the first wait of the pass, so a request arriving during a
        // wait sets them again and causes another pass.
        const bool rebuild = std::exchange(m_rebuild, false);
        m_dirty = false;
        std::set<std::string> wantedKeys;
        for (const auto &wanted : m_wanted)
            wantedKeys.insert(wanted.key);

        for (std::size_t i = 0; i < m_attached.size();) {
            // The index moves on only past a kept entry; after an erase the next entry has slid
            // into the same position.
            if (!rebuild && wantedKeys.count(m_attached[i].first)) {
                ++i;
                continue;
            }
            // Taken out before stop() is awaited, so attachedKeys no longer reports it. If stop()
            // throws, the key still counts as detached and the pass goes on.
            auto [key, listener] = std::move(m_attached[i]);
            m_attached.erase(m_attached.begin() + static_cast<std::ptrdiff_t>(i));
            try {
                co_await listener->stop();
                // After a wait the set itself may be gone; alive is a local copy, so it can be
                // read before any member is.
                if (!*alive)
                    co_return;
                m_logger.info("unsubscribed from " + key);
            } catch (...) {
                if (!*alive)
                    co_return;
                m_logger.warning("listener stop failed for " + key,
                                 ErrorInfo::of(std::current_exception()));
            }
        }

        // A copy, because reconcile can replace m_wanted while a start() below is awaited, which
        // would invalidate the iteration.
        const auto wanted = m_wanted;
        for (const auto &want : wanted) {
            // A newer wish restarts the pass; what this one attached stays or goes by that wish.
            if (m_dirty || m_rebuild)
                break;
            // Also skips a key listed twice in the wish, as the first one is attached by the time
            // the second is reached.
            const bool attached =
                std::any_of(m_attached.begin(), m_attached.end(),
                            [&](const auto &entry) { return entry.first == want.key; });
            if (attached)
                continue;
            std::shared_ptr<SyncPushListener> listener;
            try {
                listener = want.build();
                co_await listener->start();
                if (!*alive)
                    co_return;
            } catch (...) {
                if (!*alive)
                    co_return;
                m_logger.warning("start() failed for " + want.key,
                                 ErrorInfo::of(std::current_exception()));
                // A key that failed to build or start stays out of m_attached, so the next pass,
                // caused by a later reconcile or reattachAll, tries it again. The other keys still
                // get their turn.
                continue;
            }
            // Recorded only once start() has succeeded, so every key in m_attached has a started
            // listener.
            m_attached.emplace_back(want.key, std::move(listener));
            m_logger.info("subscribed to " + want.key);
        }
    }
    // No wait lies between the loop's last check and this line, so on the main thread no request
    // can slip in between and be left waiting.
    m_running = false;
}

OrgSyncChannelSubscriber::OrgSyncChannelSubscriber(
    std::shared_ptr<AuthStateRepository> auth, std::shared_ptr<ReverbPushChannelFactory> factory,
    std::shared_ptr<OnlineStateRepository> online, SyncPushListenerFactory listeners)
    : m_auth(std::move(auth)), m_factory(std::move(factory)), m_online(std::move(online)),
      m_listeners(std::move(listeners))
{}

void OrgSyncChannelSubscriber::reconcile(const std::vector<std::string> &orgIds)
{
    std::vector<SyncChannelSet::Wanted> wanted;
    for (const auto &orgId : orgIds) {
        auto factory = m_factory;
        auto listeners = m_listeners;
        // Captures copies instead of this, as the set runs the function later, and again on each
        // rebuild.
        wanted.push_back({"private-sync.org." + orgId, [factory, listeners, orgId] {
                              return listeners(factory->forOrg(orgId), SyncPushTarget{orgId, {}});
                          }});
    }
    m_set.reconcile(std::move(wanted));
}

void OrgSyncChannelSubscriber::start()
{
    // A second run would replace the subscriptions.
    if (m_started)
        return;
    m_started = true;
    m_orgs = m_auth->watchOrgIds().listen(
        [this](const std::vector<std::string> &orgIds) { reconcile(orgIds); });
    m_users = m_auth->watchUserId().listen([this](const std::optional<std::string> &userId) {
        // Signing out leaves m_lastUser alone, so user 1, none, user 1 is no change, while user 1,
        // none, user 2 is one.
        if (!userId)
            return;
        const bool changed = m_lastUser && *m_lastUser != *userId;
        m_lastUser = userId;
        // The organisation ids may be the same for both users, and reconcile would then keep the
        // previous user's channels; hence the full rebuild.
        if (changed) {
            m_logger.info("userId changed — re-attaching org channels");
            m_set.reattachAll();
        }
    });
    if (m_online) {
        m_network = m_online->watch().listen([this](const OnlineState &state) {
            const bool online = isOnline(state);
            // Needs a known offline report before it: the first report is only stored, and online
            // after online does nothing.
            const bool cameBack = m_lastOnline && !*m_lastOnline && online;
            m_lastOnline = online;
            if (cameBack) {
                m_logger.info("online — re-attaching " +
                              std::to_string(m_set.attachedKeys().size()) + " org channels");
                m_set.reattachAll();
            }
        });
    }
}

EntitySyncChannelSubscriber::EntitySyncChannelSubscriber(
    std::shared_ptr<AuthStateRepository> auth, std::shared_ptr<ReverbPushChannelFactory> factory,
    std::shared_ptr<OnlineStateRepository> online, SyncPushListenerFactory listeners)
    : m_auth(std::move(auth)), m_factory(std::move(factory)), m_online(std::move(online)),
      m_listeners(std::move(listeners))
{}

void EntitySyncChannelSubscriber::reconcile(const std::vector<SyncChannelSpec> &specs)
{
    std::vector<SyncChannelSet::Wanted> wanted;
    for (const auto &spec : specs) {
        auto factory = m_factory;
        auto listeners = m_listeners;
        wanted.push_back(
            {spec.key, [factory, listeners, spec] {
                 // The kind decides both the channel and which half of the target is filled:
                 // entity kinds set the team id, orgAdmin sets the organisation id. orgAdmin
                 // leaves the switch for the return below, which also gives the lambda a value on
                 // every path.
                 switch (spec.kind) {
                 case SyncChannelSpec::Kind::entity:
                     return listeners(factory->forEntitySync(spec.id), SyncPushTarget{{}, spec.id});
                 case SyncChannelSpec::Kind::entityTrainer:
                     return listeners(factory->forEntityTrainerSync(spec.id),
                                      SyncPushTarget{{}, spec.id});
                 case SyncChannelSpec::Kind::orgAdmin: break;
                 }
                 return listeners(factory->forOrgAdminSync(spec.id), SyncPushTarget{spec.id, {}});
             }});
    }
    m_set.reconcile(std::move(wanted));
}

void EntitySyncChannelSubscriber::start()
{
    if (m_started)
        return;
    m_started = true;
    m_states = m_auth->watch().listen([this](const std::optional<AuthState> &state) {
        auto specs = syncChannelSpecsFor(state);
        // The same set in another order is no change.
        if (m_lastSpecs && sortedSpecs(*m_lastSpecs) == sortedSpecs(specs))
            return;
        m_lastSpecs = specs;
        reconcile(specs);
    });
    m_users = m_auth->watchUserId().listen([this](const std::optional<std::string> &userId) {
        if (!userId)
            return;
        const bool changed = m_lastUser && *m_lastUser != *userId;
        m_lastUser = userId;
        // Needed beside the comparison above: two users with equal channel sets would pass as no
        // change there.
        if (changed) {
            m_logger.info("userId changed — re-attaching entity/admin channels");
            m_set.reattachAll();
        }
    });
    if (m_online) {
        m_network = m_online->watch().listen([this](const OnlineState &state) {
            const bool online = isOnline(state);
            // True only on a step from a stored offline to online, so the first report does not
            // rebuild channels that are just being attached.
            const bool cameBack = m_lastOnline && !*m_lastOnline && online;
            m_lastOnline = online;
            if (cameBack) {
                m_logger.info("online — re-attaching " +
                              std::to_string(m_set.attachedKeys().size()) +
                              " entity/admin channels");
                m_set.reattachAll();
            }
        });
    }
}

} // namespace zavro
