#pragma once

#include "core/async/task_set.h"
#include "core/result/result.h"
#include "core/stream/stream.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/box/box_discovery_status.h"
#include "domain/features/online/online_state_repository.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// A diagnostic stand-in for a broken network: forces the box, the cloud, or both down.
enum class PlaybackNetworkScenario { Actual, RecorderDown, InternetDown, AllDown };
/// The scenario of that name ("recorderDown", ...); `Actual` for any other text.
PlaybackNetworkScenario playbackNetworkScenarioFromName(std::string_view name);

/// The three inputs of the online state and the two reconnections it starts.
struct OnlineStateInputs
{
    /// Replayed, seeded with the unknown status.
    Stream<BoxDiscoveryStatus> boxStatus;
    Stream<Result<ConnectionStatus>> serverStatus;
    /// Replayed: its first value is the seed, which only sets the network.
    Stream<Result<ConnectivityStatus>> connectivity;
    std::function<QCoro::Task<>()> reconnectBox;
    std::function<QCoro::Task<>()> reconnectServer;
    PlaybackNetworkScenario scenario = PlaybackNetworkScenario::Actual;
    /// The system clock when none is given.
    std::function<std::chrono::system_clock::time_point()> now;
};

/// The unknown state every reader starts from: nothing reachable, offline, trigger "init", made at
/// the epoch.
OnlineState unknownOnlineState();

/// Merges the box link's status, the cloud link's status and the system's network kind into one
/// replayed `OnlineState`, dropping values that change none of the reachability flags, the network
/// or the connected box. Every network change after the first asks the box and the cloud to
/// reconnect. Lives for the process; main thread only.
class OnlineStateRepositoryImpl final : public OnlineStateRepository
{
public:
    explicit OnlineStateRepositoryImpl(OnlineStateInputs inputs);
    ~OnlineStateRepositoryImpl() override;

    Stream<OnlineState> watch() override { return m_state.stream(); }
    QCoro::Task<> refreshNow(std::string reason) override;
    const OnlineState &current() const { return m_state.value(); }

private:
    void onBoxStatus(const BoxDiscoveryStatus &status);
    void onServerStatus(const Result<ConnectionStatus> &status);
    void onConnectivity(const Result<ConnectivityStatus> &status);
    void reconnect();
    void publish(std::string trigger, bool forced);

    OnlineStateInputs m_inputs;
    BehaviorSubject<OnlineState> m_state;
    bool m_recorderReachable = false;
    bool m_serverReachable = false;
    ConnectivityStatus m_network = ConnectivityStatus::Offline;
    std::optional<ConnectedRecorderInfo> m_recorder;
    bool m_sawNetwork = false;
    TaskSet m_tasks;
    Subscription m_box;
    Subscription m_server;
    Subscription m_os;
};

} // namespace zavro
