#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"
#include "data/repositories/sync/dizuvorare_sync_client.h"
#include "domain/features/online/online_state.h"

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class AuthStateRepository;
class OneShotTimer;
class OnlineStateRepository;
class TimerSource;
struct ServerAuthSession;

/// What the organisations' supervisor needs of the engine.
struct CloudSyncOrganisationsHooks
{
    using ClientFactory =
        std::function<Result<std::shared_ptr<DizuvorareSyncClient>>(const std::string &orgId)>;
    /// Builds an organisation's client, not yet connected.
    ClientFactory createClient;
    /// The durable quarantined change keys, handed to every new client before it connects; none
    /// hands over nothing.
    std::function<QCoro::Task<Result<std::vector<std::string>>>()> quarantinedKeys;
    /// The engine takes the client over (its state, activity and clock holds) or lets it go.
    std::function<void(std::shared_ptr<DizuvorareSyncClient> client)> attach;
    std::function<void(const std::string &orgId)> detach;
    /// An organisation's client reached the cloud; `first` when no other one was connected.
    std::function<void(const std::string &orgId, bool first)> onReachable;
    /// The signed-in user's rights changed (the same user, other grants).
    std::function<void()> onGrantsChanged;
    /// Who the account is and where its teams lie changed (also at start and at sign-out): the
    /// documents' organisations and the teams' visibility are brought in line.
    std::function<void()> onReconcileKeyChanged;
};

/// Keeps one cloud sync client per organisation of the signed-in account: spins clients up and
/// down as the account's organisations change, rebuilds all of them for another user, says hello
/// again when the network or the server comes back, and starts a failed client again after a
/// back-off. Main thread only; owned by the sync engine.
class CloudSyncOrganisations
{
public:
    /// Waits before another start of an organisation whose client failed to start.
    static constexpr std::array<std::chrono::seconds, 5> restartDelays = {
        std::chrono::seconds(2), std::chrono::seconds(5), std::chrono::seconds(15),
        std::chrono::seconds(30), std::chrono::seconds(60)};

    CloudSyncOrganisations(CloudSyncOrganisationsHooks hooks, std::shared_ptr<TimerSource> timers);
    ~CloudSyncOrganisations();
    CloudSyncOrganisations(const CloudSyncOrganisations &) = delete;
    CloudSyncOrganisations &operator=(const CloudSyncOrganisations &) = delete;

    /// Follows the account (either may be null: then that watch is left out).
    void start(std::shared_ptr<AuthStateRepository> auth,
               std::shared_ptr<OnlineStateRepository> online);
    /// Tears every client down; the next change of the organisations spins them up again.
    void tearDownAll();

    /// The organisations that have a client, in id order.
    std::vector<std::string> organisations() const;
    std::shared_ptr<DizuvorareSyncClient> client(const std::string &orgId) const;
    bool isConnected(const std::string &orgId) const { return m_connected.contains(orgId); }

    /// The user id and every grant that decides what the cloud accepts: another key of the same
    /// user means the rights changed. Empty when signed out.
    static std::string grantsKey(const std::optional<ServerAuthSession> &session);
    /// The user, the collective organisation, the personal entity, the organisations and each
    /// membership's organisation: another key means documents may belong elsewhere. Empty when
    /// signed out.
    static std::string reconcileKey(const std::optional<ServerAuthSession> &session);

private:
    struct Organisation;

    void handleOrgIds(const std::vector<std::string> &orgIds);
    void handleUserSwitch();
    void handleGrantsKey(const std::string &key);
    void handleReconcileKey(const std::string &key);
    void handleOnlineState(const OnlineState &state);
    void spinUp(const std::string &orgId);
    void tearDown(const std::string &orgId);
    void onClientState(const std::string &orgId, SyncConnectionState state);
    void scheduleRestart(const std::string &orgId);
    QCoro::Task<> startClient(std::string orgId, std::shared_ptr<DizuvorareSyncClient> client);

    CloudSyncOrganisationsHooks m_hooks;
    std::shared_ptr<TimerSource> m_timers;
    std::shared_ptr<AuthStateRepository> m_auth;
    std::shared_ptr<OnlineStateRepository> m_onlineRepository;
    std::map<std::string, std::unique_ptr<Organisation>> m_organisations;
    /// The organisations the account lists now: a failed start is retried only for these.
    std::set<std::string> m_wanted;
    std::set<std::string> m_connected;
    std::map<std::string, int> m_restartCounts;
    std::map<std::string, std::unique_ptr<OneShotTimer>> m_restartTimers;
    std::optional<OnlineState> m_lastOnline;
    std::optional<std::string> m_lastGrantsKey;
    std::optional<std::string> m_lastReconcileKey;
    Subscription m_orgIds;
    Subscription m_userId;
    Subscription m_grants;
    Subscription m_online;
    bool m_firstUserId = true;
    TaskSet m_tasks;
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    ZavroLogger m_log{"SyncManager"};
};

} // namespace zavro
