/*
 * Folds three independent status streams into one replayed online state. Each listener stores its
 * report in a member and calls publish, which applies the configured scenario and emits only when
 * a compared field differs from the last value or the caller forces it. Network reports after the
 * first, and refreshNow, also start the reconnections without waiting for them. The listeners hold
 * a pointer to this object, so the destructor has to cancel them.
 */
#include "data/repositories/online/online_state_repository_impl.h"

#include "core/log/zavro_logger.h"

namespace zavro {

namespace {

const ZavroLogger &onlineStateRepositoryLog()
{
    static const ZavroLogger logger("OnlineStateRepository");
    return logger;
}

// updatedAt and lastTrigger are left out: publish fills both afresh, so comparing them would let
// repeats through.
bool sameInputs(const OnlineState &a, const OnlineState &b)
{
    return a.recorderReachable == b.recorderReachable && a.serverReachable == b.serverReachable &&
           a.network == b.network && a.connectedRecorder == b.connectedRecorder;
}

} // namespace

// The match is exact and case-sensitive, so "internetdown" gives Actual.
PlaybackNetworkScenario playbackNetworkScenarioFromName(std::string_view name)
{
    if (name == "recorderDown")
        return PlaybackNetworkScenario::RecorderDown;
    if (name == "internetDown")
        return PlaybackNetworkScenario::InternetDown;
    if (name == "allDown")
        return PlaybackNetworkScenario::AllDown;
    return PlaybackNetworkScenario::Actual;
}

OnlineState unknownOnlineState()
{
    OnlineState state;
    state.network = ConnectivityStatus::Offline;
    state.updatedAt = std::chrono::system_clock::time_point{};
    state.lastTrigger = "init";
    return state;
}

OnlineStateRepositoryImpl::OnlineStateRepositoryImpl(OnlineStateInputs inputs)
    : m_inputs(std::move(inputs))
{
    // The clock and the first state must be in place before the first listen: a value delivered at
    // once would reach publish, which calls now and reads m_state.value().
    if (!m_inputs.now)
        m_inputs.now = [] { return std::chrono::system_clock::now(); };
    m_state.add(unknownOnlineState());
    m_box =
        m_inputs.boxStatus.listen([this](const BoxDiscoveryStatus &s) { onBoxStatus(s); },
                                  [](std::exception_ptr error) {
                                      onlineStateRepositoryLog().error(
                                          "OnlineStateRepository box-stream", ErrorInfo::of(error));
                                      onlineStateRepositoryLog().warning("box-stream failure");
                                  });
    m_server = m_inputs.serverStatus.listen(
        [this](const Result<ConnectionStatus> &s) { onServerStatus(s); },
        [](std::exception_ptr error) {
            onlineStateRepositoryLog().error("OnlineStateRepository server-stream",
                                             ErrorInfo::of(error));
            onlineStateRepositoryLog().warning("server-stream failure");
        });
    m_os = m_inputs.connectivity.listen(
        [this](const Result<ConnectivityStatus> &s) { onConnectivity(s); },
        [](std::exception_ptr error) {
            onlineStateRepositoryLog().error("OnlineStateRepository os-stream",
                                             ErrorInfo::of(error));
            onlineStateRepositoryLog().warning("os-stream failure");
        });
}

OnlineStateRepositoryImpl::~OnlineStateRepositoryImpl()
{
    // Streams stop before the tasks are closed; otherwise a late network report could run
    // reconnect and start tasks on a closed set.
    m_box.cancel();
    m_server.cancel();
    m_os.cancel();
    m_tasks.close();
}

void OnlineStateRepositoryImpl::onBoxStatus(const BoxDiscoveryStatus &status)
{
    const auto *connected = std::get_if<BoxDiscoveryConnected>(&status);
    // Any status but connected also clears the recorder, so its id and address do not outlast the
    // link.
    m_recorderReachable = connected != nullptr;
    m_recorder = connected ? std::optional(ConnectedRecorderInfo{connected->recorderId,
                                                                 connected->recorderBaseUrl})
                           : std::nullopt;
    publish("box_discovery", false);
}

void OnlineStateRepositoryImpl::onServerStatus(const Result<ConnectionStatus> &status)
{
    // A failed report says nothing about the server, so the last known flag stays and nothing is
    // published.
    if (!status) {
        onlineStateRepositoryLog().warning("OnlineStateRepository server-stream", status.failure());
        onlineStateRepositoryLog().warning("server-stream failure");
        return;
    }
    m_serverReachable = status.value() == ConnectionStatus::Connected;
    publish("server_connection", false);
}

void OnlineStateRepositoryImpl::onConnectivity(const Result<ConnectivityStatus> &status)
{
    if (!status) {
        onlineStateRepositoryLog().warning("OnlineStateRepository os-stream", status.failure());
        onlineStateRepositoryLog().warning("os-stream failure");
        return;
    }
    m_network = status.value();
    // Failures have returned above, so a failed report does not use up the special treatment of
    // the first one.
    const bool first = !m_sawNetwork;
    m_sawNetwork = true;
    // The first report is published even when it reads "offline" like the placeholder, which
    // only stood for not knowing yet: a start without network is news to whoever follows.
    publish("os_connectivity", first);
    // The seed at start is no change of network; every later value is, even an equal one.
    if (!first)
        reconnect();
}

void OnlineStateRepositoryImpl::reconnect()
{
    // Either function may be empty and is then skipped. m_tasks takes the started tasks, since
    // nothing awaits them here.
    if (m_inputs.reconnectBox)
        m_tasks.start(m_inputs.reconnectBox());
    if (m_inputs.reconnectServer)
        m_tasks.start(m_inputs.reconnectServer());
}

QCoro::Task<> OnlineStateRepositoryImpl::refreshNow(std::string reason)
{
    onlineStateRepositoryLog().info("refreshNow(reason=" + reason + ")");
    reconnect();
    // Forced, so followers get a new updatedAt and trigger even if nothing changed; the reason
    // "pull" is published as "manual_refresh:pull".
    publish("manual_refresh:" + reason, true);
    co_return;
}

void OnlineStateRepositoryImpl::publish(std::string trigger, bool forced)
{
    const auto scenario = m_inputs.scenario;
    const bool recorderDown = scenario == PlaybackNetworkScenario::RecorderDown ||
                              scenario == PlaybackNetworkScenario::AllDown;
    const bool internetDown = scenario == PlaybackNetworkScenario::InternetDown ||
                              scenario == PlaybackNetworkScenario::AllDown;
    OnlineState next;
    // The scenario masks only the published value; the members keep what was reported. With
    // InternetDown, a reachable server and a connected box give serverReachable false and network
    // Offline, while the box stays connected.
    next.recorderReachable = m_recorderReachable && !recorderDown;
    next.connectedRecorder = next.recorderReachable ? m_recorder : std::nullopt;
    next.serverReachable = m_serverReachable && !internetDown;
    next.network = internetDown ? ConnectivityStatus::Offline : m_network;
    next.updatedAt = m_inputs.now();
    next.lastTrigger = std::move(trigger);
    // The masked values are compared: with AllDown they equal the unknown state set in the
    // constructor, so box and server reports publish nothing.
    if (!forced && sameInputs(next, m_state.value()))
        return;
    m_state.add(next);
}

} // namespace zavro
