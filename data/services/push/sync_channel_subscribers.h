#pragma once

#include "data/services/push/reverb_push_channel.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class AuthStateRepository;
class OnlineStateRepository;
class ServerRepo;
struct AuthState;

/// Builds one new, unconnected channel per call; channels are never shared. The names are the
/// naming scheme of every private channel of the system.
class ReverbPushChannelFactory
{
public:
    /// `config` holds everything but the channel name; `seams` go to every channel.
    ReverbPushChannelFactory(PushChannelConfig config, PushChannelSeams seams = PushChannelSeams{});
    /// The access token of `ServerRepo::getAuthSession`, empty when it holds no session.
    static PushTokenProvider tokenFrom(std::shared_ptr<ServerRepo> server);

    std::shared_ptr<ReverbPushChannel> forUser(const std::string &userId) const;
    std::shared_ptr<ReverbPushChannel> forOrg(const std::string &orgId) const;
    std::shared_ptr<ReverbPushChannel> forOrgAdminSync(const std::string &orgId) const;
    std::shared_ptr<ReverbPushChannel> forEntitySync(const std::string &entityId) const;
    std::shared_ptr<ReverbPushChannel> forEntityTrainerSync(const std::string &entityId) const;
    std::shared_ptr<ReverbPushChannel> forSession(const std::string &sessionId) const;

    std::shared_ptr<ReverbPushChannel> forChannel(std::string channelName) const;

private:
    PushChannelConfig m_config;
    PushChannelSeams m_seams;
};

/// What a sync channel feeds: started on its channel (which it connects), stopped when the
/// channel leaves the set (which disconnects it). A failure throws.
class SyncPushListener
{
public:
    virtual ~SyncPushListener() = default;
    virtual QCoro::Task<> start() = 0;
    virtual QCoro::Task<> stop() = 0;
};

/// Whose sync work a channel's events are: an organisation, or a team (the channel entity).
struct SyncPushTarget
{
    std::optional<std::string> orgId;
    std::optional<std::string> channelEntityId;
    bool operator==(const SyncPushTarget &) const = default;
};

using SyncPushListenerFactory = std::function<std::shared_ptr<SyncPushListener>(
    std::shared_ptr<ReverbPushChannel> channel, SyncPushTarget target)>;

/// The sync engine's side of the push channels: it builds the listener each channel feeds. The
/// sync engine registers one in the service locator; without it the App holds no sync channel.
class SyncPushListeners
{
public:
    virtual ~SyncPushListeners() = default;
    /// Turns an organisation's or a team's channel events into sync work for `target`.
    virtual std::shared_ptr<SyncPushListener>
    forSyncChannel(std::shared_ptr<ReverbPushChannel> channel, SyncPushTarget target) = 0;
    /// Stores the sport engine states a session's channel carries.
    virtual std::shared_ptr<SyncPushListener>
    forSessionChannel(std::shared_ptr<ReverbPushChannel> channel, std::string sessionId) = 0;
};

/// One channel the entity subscriber keeps open.
struct SyncChannelSpec
{
    enum class Kind { entity, entityTrainer, orgAdmin };
    /// The entity or organisation id.
    std::string id;
    /// The channel name; unique in a set.
    std::string key;
    Kind kind = Kind::entity;
    bool operator==(const SyncChannelSpec &) const = default;
};

/// The channels of an account: per membership its team channel and, for team admins and taggers,
/// the trainers' channel; per administered organisation its admins' channel.
std::vector<SyncChannelSpec> syncChannelSpecsFor(const std::optional<AuthState> &state);

/// Keeps a set of started listeners in step with the wanted keys. Every change runs on one serial
/// chain that always works towards the latest wish, so overlapping account changes never start a
/// listener twice nor keep one the latest wish no longer holds. Main thread only.
class SyncChannelSet
{
public:
    struct Wanted
    {
        std::string key;
        std::function<std::shared_ptr<SyncPushListener>()> build;
    };

    explicit SyncChannelSet(std::string loggerName);
    ~SyncChannelSet();

    /// Detaches the attached keys not wanted, then attaches the wanted ones not attached, in order.
    void reconcile(std::vector<Wanted> wanted);
    /// Detaches every attached key, then attaches every wanted one afresh.
    void reattachAll();

    std::vector<std::string> attachedKeys() const;
    bool isSettled() const { return !m_running; }

private:
    QCoro::Task<> drain();

    ZavroLogger m_logger;
    std::vector<Wanted> m_wanted;
    bool m_dirty = false;
    bool m_rebuild = false;
    bool m_running = false;
    std::vector<std::pair<std::string, std::shared_ptr<SyncPushListener>>> m_attached;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

/// Holds one sync channel per organisation of the signed-in account, rebuilt when another user
/// signs in and when the network comes back.
class OrgSyncChannelSubscriber
{
public:
    OrgSyncChannelSubscriber(std::shared_ptr<AuthStateRepository> auth,
                             std::shared_ptr<ReverbPushChannelFactory> factory,
                             std::shared_ptr<OnlineStateRepository> online,
                             SyncPushListenerFactory listeners);
    /// Starts following the account; a second call adds nothing.
    void start();
    const SyncChannelSet &channels() const { return m_set; }

private:
    void reconcile(const std::vector<std::string> &orgIds);

    std::shared_ptr<AuthStateRepository> m_auth;
    std::shared_ptr<ReverbPushChannelFactory> m_factory;
    std::shared_ptr<OnlineStateRepository> m_online;
    SyncPushListenerFactory m_listeners;
    SyncChannelSet m_set{"OrgSyncChannelSubscriber"};
    ZavroLogger m_logger{"OrgSyncChannelSubscriber"};
    bool m_started = false;
    std::optional<std::string> m_lastUser;
    std::optional<bool> m_lastOnline;
    Subscription m_orgs;
    Subscription m_users;
    Subscription m_network;
};

/// Holds the team, trainers' and organisation admins' sync channels of the signed-in account.
class EntitySyncChannelSubscriber
{
public:
    EntitySyncChannelSubscriber(std::shared_ptr<AuthStateRepository> auth,
                                std::shared_ptr<ReverbPushChannelFactory> factory,
                                std::shared_ptr<OnlineStateRepository> online,
                                SyncPushListenerFactory listeners);
    /// Starts following the account; a second call adds nothing.
    void start();
    const SyncChannelSet &channels() const { return m_set; }

private:
    void reconcile(const std::vector<SyncChannelSpec> &specs);

    std::shared_ptr<AuthStateRepository> m_auth;
    std::shared_ptr<ReverbPushChannelFactory> m_factory;
    std::shared_ptr<OnlineStateRepository> m_online;
    SyncPushListenerFactory m_listeners;
    SyncChannelSet m_set{"EntitySyncChannelSubscriber"};
    ZavroLogger m_logger{"EntitySyncChannelSubscriber"};
    bool m_started = false;
    std::optional<std::vector<SyncChannelSpec>> m_lastSpecs;
    std::optional<std::string> m_lastUser;
    std::optional<bool> m_lastOnline;
    Subscription m_states;
    Subscription m_users;
    Subscription m_network;
};

} // namespace zavro
