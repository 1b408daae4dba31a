#pragma once

#include "data/repositories/box/box_admin_tokens.h"
#include "data/repositories/box/box_bearer.h"
#include "data/repositories/box/box_connect_queue.h"
#include "data/repositories/box/box_connection_slot.h"
#include "data/repositories/box/box_link_monitor.h"
#include "data/repositories/box/box_snapshots.h"
#include "data/repositories/box/recorder_bearer_refresh.h"
#include "domain/features/box/box_repo.h"
#include "domain/features/box/recorder_health.h"
#include "domain/features/online/online_state.h"

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <variant>
#include <vector>

namespace zavro {

class AuthStateRepository;
class BoxDiscoverySource;
class EntityVisibilityRepository;
class NetworkFingerprintWatcher;
class OneShotTimer;
class RecorderAdminTokenStore;
class RecorderNetworkPath;
class RecorderPullHintNotifier;
class RecordingRepo;
class SessionExpiredNotifier;
class TimerSource;
class TrustedRecorderStore;
class ZavroBoxConnection;
struct DiscoveryRoundResult;

/// What the box repository is built from. Missing optional parts switch their behaviour off.
struct BoxRepoDeps
{
    std::shared_ptr<RecordingRepo> recordings;
    std::shared_ptr<BoxDiscoverySource> discovery;
    std::shared_ptr<RecorderAdminTokenStore> adminTokens;
    /// Which boxes this device has proof of; an admin sign-in the box confirms pins it.
    std::shared_ptr<TrustedRecorderStore> trust;
    std::shared_ptr<EntityVisibilityRepository> visibility;
    std::shared_ptr<ServerRepo> server;
    std::shared_ptr<AuthStateRepository> auth;
    /// The media server's Authorization for box requests ("Bearer …") and the one origin it may
    /// reach; none clears it.
    std::function<void(std::optional<std::string> value, std::string origin)> setRecorderAuthHeader;
    std::optional<Stream<Result<ConnectivityStatus>>> connectivity;
    std::shared_ptr<SessionExpiredNotifier> sessionExpired;
    std::shared_ptr<RecorderPullHintNotifier> pullHints;
    /// Pulses for each change of the network interfaces; held, so it outlives the subscription.
    std::shared_ptr<NetworkFingerprintWatcher> fingerprints;
    /// The platform's choice of network for the box's WebSocket; the connection's own default
    /// (the box URL's host) without one.
    std::shared_ptr<const RecorderNetworkPath> networkPath;

    /// Test seams: the timers of the repository and its connections, the admin token check, a box
    /// on 127.0.0.1 counting as one on the local network, and the box's WebSocket port.
    std::shared_ptr<TimerSource> timers;
    std::function<QCoro::Task<AdminTokenCheck>(std::string recorderBaseUrl, std::string token)>
        verifyAdminToken;
    bool loopbackIsLocalNetwork = false;
    int webSocketPort = 6001;
};

/// The box link's owner: follows discovery, the account, the network kind and the interface
/// fingerprint; at most one connect pass runs at a time (later requests coalesce into one more),
/// and every pass re-checks its generation after each wait. The account's token goes only to a
/// pro box that the trust store confirms at its pinned address and that accepts the account; an
/// admin token goes only to the box id it is stored under, and a connection opened with one never
/// falls back to the account's token. Main thread only; `close()` ends it. The link's health is
/// a `BoxLinkMonitor`'s, the connect queue a `BoxConnectQueue`'s, the live connection a
/// `BoxConnectionSlot`'s, the box's snapshots and commands `BoxSnapshots`', the admin tokens a
/// `BoxAdminTokens`' and the account token's refresh a `RecorderBearerRefresh`'s; this class
/// decides which box is connected, and how.
class BoxRepoImpl final : public BoxRepo, public std::enable_shared_from_this<BoxRepoImpl>
{
public:
    static constexpr int failureThreshold = BoxLinkMonitor::failureThreshold;
    static constexpr std::chrono::milliseconds disposeTimeout = BoxConnectionSlot::disposeTimeout;
    static constexpr std::chrono::milliseconds adminTokenProbeTimeout{3000};
    static constexpr std::chrono::milliseconds watchdogInterval =
        BoxConnectionSlot::watchdogInterval;
    static constexpr std::chrono::milliseconds maxWatcherRestartDelay =
        BoxLinkMonitor::maxWatcherRestartDelay;

    /// Starts following its inputs at once.
    static std::shared_ptr<BoxRepoImpl> create(BoxRepoDeps deps);
    ~BoxRepoImpl() override;
    BoxRepoImpl(const BoxRepoImpl &) = delete;
    BoxRepoImpl &operator=(const BoxRepoImpl &) = delete;

    Stream<BoxDiscoveryStatus> watchDiscoveryStatus() override { return m_status.stream(); }
    /// The live connection, none without; a connection handed out may be disposed at any time.
    Stream<std::shared_ptr<ZavroBoxConnection>> watchActiveConnection()
    {
        return m_slot.watchActive();
    }
    Stream<Result<ConnectionStatus>> watchConnectionStatus() override
    {
        return m_slot.watchStatus();
    }
    Stream<Result<std::vector<BoxCamera>>> watchCameras() override
    {
        return m_snapshots.watchCameras();
    }
    Stream<Result<std::vector<BoxRecording>>> watchRecordings() override
    {
        return m_snapshots.watchRecordings();
    }
    Stream<Result<std::vector<Entity>>> watchRecorderEntities() override
    {
        return m_snapshots.watchRecorderEntities();
    }

    QCoro::Task<Result<void>> connectWithToken(std::string adminToken, std::string nodeId,
                                               std::string recorderBaseUrl) override;
    QCoro::Task<Result<void>> disconnectAdmin() override;
    QCoro::Task<Result<void>> reestablishConnection() override;
    QCoro::Task<> reconnect() override;

    QCoro::Task<Result<void>> startRecording(std::int64_t cameraId, std::string entityId,
                                             std::string sessionId) override;
    QCoro::Task<Result<void>> stopRecording(std::string recordingId) override;
    QCoro::Task<Result<void>> forgetRecording(std::string uuid) override;
    QCoro::Task<Result<void>> startRecorderUpdate() override;
    QCoro::Task<Result<BoxInfo>> getBoxInfo() override;

    /// Stops following, disposes the live connection and releases every waiting caller.
    QCoro::Task<> close();

    const BoxDiscoveryStatus &status() const { return m_status.value(); }
    const std::shared_ptr<ZavroBoxConnection> &liveConnection() const { return m_slot.live(); }

    /// The team stub of an announced team: no organisation, the three default session types, 15
    /// minutes before and two hours after a session start.
    static Entity teamStub(const RecorderEntityInfo &team) { return BoxSnapshots::teamStub(team); }

    using ConnectReason = BoxConnectReason;

private:
    explicit BoxRepoImpl(BoxRepoDeps deps);
    void start();

    void onHealthyProbe(const RecorderHealth &health, bool recover);
    void onRecorderRejected(const std::string &recorderId);
    void onAuthChange(const std::optional<std::string> &token,
                      const std::optional<std::string> &userId);
    void emitNeedsAuth(const RecorderHealth &health);
    void reportIncompatible(const std::string &recorderBaseUrl, const std::string &recorderId,
                            BoxIncompatibility reason);
    void clearAccountBoundSnapshot();
    void publish(BoxDiscoveryStatus status);

    QCoro::Task<> connectWithHealth(RecorderHealth health, ConnectReason reason);
    void startConnect(RecorderHealth health, ConnectReason reason);
    QCoro::Task<> doConnect(RecorderHealth health, std::uint64_t generation);
    Result<std::shared_ptr<ZavroBoxConnection>>
    buildConnection(const RecorderHealth &health, const std::optional<std::string> &adminToken,
                    const std::optional<std::string> &userToken);
    void activate(std::shared_ptr<ZavroBoxConnection> connection, const RecorderHealth &health,
                  bool isAdmin);
    void dropConnection(std::string reason);
    QCoro::Task<> onAdminTokenRefused(std::string recorderId);

    void startSnapshotRefresh(std::shared_ptr<ZavroBoxConnection> connection);
    QCoro::Task<> synchronizeBoxStatus(std::shared_ptr<ZavroBoxConnection> connection);
    QCoro::Task<Result<void>> fetchCameras(std::shared_ptr<ZavroBoxConnection> connection);
    QCoro::Task<> hydrateRecordings();
    /// The owner while it lives, none after.
    std::shared_ptr<void> keepAlive();

    BoxRepoDeps m_deps;
    std::shared_ptr<TimerSource> m_timers;
    ZavroLogger m_logger{"BoxRepo"};
    TaskSet m_tasks;
    bool m_closed = false;

    BehaviorSubject<BoxDiscoveryStatus> m_status;
    BoxConnectionSlot m_slot;
    BoxSnapshots m_snapshots;
    BoxLinkMonitor m_link;
    BoxConnectQueue m_connects;
    BoxAdminTokens m_adminTokens;
    RecorderBearerRefresh m_bearer;
    Subscription m_authSubscription;

    bool m_authSeen = false;
    std::optional<std::string> m_lastUserId;
};

} // namespace zavro
