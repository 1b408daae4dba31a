#pragma once

#include "app/features/voice/voice_peer_connection.h"
#include "app/features/voice/voice_serial_chain.h"
#include "app/features/voice/voice_signal_outbox.h"

#include "domain/features/voice/voice_records.h"

#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <chrono>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

namespace zavro {

class OneShotTimer;
class TaskSet;
class TimerSource;
class VoiceIceQueue;
class VoiceLevelMeter;
class VoiceMicrophone;
class VoiceWatchTimers;

struct WebRtcVoiceEngineOptions
{
    /// The WebRTC stack's connections; none makes the engine refuse to build peers.
    VoicePeerConnectionFactory peerConnectionFactory;
    VoiceMicrophoneFactory microphoneFactory;
    /// Prepares the platform's audio session at every start; the desktop needs nothing.
    std::function<QCoro::Task<>()> audioSessionConfigurator;
    std::chrono::milliseconds failedPeerRecoveryDelay{500};
    std::chrono::milliseconds failedPeerOfferDelay{250};
    std::chrono::milliseconds offerAnswerTimeout{3000};
    std::chrono::milliseconds connectionEstablishmentTimeout{4000};
    std::chrono::milliseconds levelPollInterval{160};
    /// The watches' and the level meter's timers; the Qt event loop's when none.
    std::shared_ptr<TimerSource> timers;
};

/// The audio of one joined channel: one connection to every other member (a full mesh with host
/// candidates only), the microphone muted for push to talk, repairs of connections that do not
/// come up or break, and the smoothed level of what arrives from each peer. Every offer, answer
/// and candidate leaves through `VoiceSignalOutbox`; signals arrive through `handleSignal`. Mesh
/// changes run one after the other; callbacks and watches check that the connection they belong
/// to is still the peer's before they act. Early candidates wait in `VoiceIceQueue`, the levels
/// come from `VoiceLevelMeter`, the microphone is `VoiceMicrophone`, the watches and waits from
/// `VoiceWatchTimers`. Main thread only.
class WebRtcVoiceEngine : public std::enable_shared_from_this<WebRtcVoiceEngine>
{
public:
    static std::shared_ptr<WebRtcVoiceEngine> create(WebRtcVoiceEngineOptions options);
    ~WebRtcVoiceEngine();
    WebRtcVoiceEngine(const WebRtcVoiceEngine &) = delete;
    WebRtcVoiceEngine &operator=(const WebRtcVoiceEngine &) = delete;

    /// Sets the self id and the sender, starts the level meter and, unless listen-only, opens the
    /// microphone muted; without one the engine goes on listen-only.
    QCoro::Task<> start(bool listenOnly, std::string selfPeerId, VoiceSignalSender sender);
    QCoro::Task<Result<void>> syncPeers(std::vector<VoiceMember> members);
    QCoro::Task<Result<void>> handleSignal(VoiceSignalEvent signal);
    QCoro::Task<Result<void>> dropAllPeers();
    void setMuted(bool muted);
    void dispose();

    Stream<std::map<std::string, double>> watchIncomingAudioLevels() const;
    const std::shared_ptr<VoiceMediaStream> &localStream() const;

    /// Read by tests and the bench.
    std::size_t peerCount() const { return m_peers.size(); }
    std::size_t connectedCount() const { return m_connected.size(); }
    std::size_t queuedIceCount(const std::string &peerId) const;
    bool isDisposed() const { return m_disposed; }

    static nlohmann::ordered_json peerConnectionConfig();
    static nlohmann::ordered_json sdpConstraints();
    static nlohmann::ordered_json microphoneConstraints();
    /// A level from one inbound report's values, from its "audioLevel" and the energy totals
    /// since the peer's previous report. Updates the peer's totals.
    double levelFromInboundStats(const std::string &peerId, const nlohmann::ordered_json &values);
    /// One pass of the level meter; skipped while the previous one runs.
    QCoro::Task<> pollIncomingAudioLevels();

private:
    using Connection = std::shared_ptr<VoicePeerConnection>;

    explicit WebRtcVoiceEngine(WebRtcVoiceEngineOptions options);

    QCoro::Task<Result<void>> enqueue(std::function<QCoro::Task<>()> operation);
    QCoro::Task<> doSyncPeers(std::vector<VoiceMember> members);
    QCoro::Task<> doHandleSignal(VoiceSignalEvent signal);
    QCoro::Task<> doDropAllPeers();
    Connection createPeer(const std::string &peerId);
    QCoro::Task<> offerTo(std::string peerId, Connection connection);
    QCoro::Task<> flushPendingIce(std::string peerId, Connection connection);
    void onConnectionState(const std::string &peerId, const Connection &connection,
                           VoicePeerState state);
    void onIceState(const std::string &peerId, const Connection &connection, VoiceIceState state);
    void markConnected(const std::string &peerId, const Connection &connection);
    void watchUnansweredOffer(const std::string &peerId, const Connection &connection);
    void watchUnconnectedPeer(const std::string &peerId, const Connection &connection);
    QCoro::Task<> recoverFailedPeer(std::string peerId, Connection connection);
    QCoro::Task<> rebuildFailed(std::string peerId, std::weak_ptr<VoicePeerConnection> weak,
                                bool offering);
    QCoro::Task<> rebuildUnanswered(std::string peerId, std::weak_ptr<VoicePeerConnection> weak);
    void dropPeer(const std::string &peerId);
    bool holds(const std::string &peerId, const Connection &connection) const;
    bool offersTo(const std::string &peerId) const { return m_selfPeerId < peerId; }
    void after(std::chrono::milliseconds delay, std::function<void()> action);
    void scheduleLevelPoll();
    void sendSignal(std::string to, VoiceSignalKind kind, std::string payload);

    WebRtcVoiceEngineOptions m_options;
    ZavroLogger m_logger{"WebRtcVoiceEngine"};
    std::string m_selfPeerId;
    std::map<std::string, Connection> m_peers;
    std::map<std::string, Connection> m_connected;
    std::map<std::string, Connection> m_pendingOffers;
    std::set<std::string> m_offered;
    std::set<std::string> m_recovering;
    /// The peers of the latest roster: only they may signal this engine.
    std::set<std::string> m_members;
    VoiceSerialChain m_chain;
    bool m_disposed = false;
    bool m_pollBusy = false;
    std::unique_ptr<OneShotTimer> m_levelTimer;
    std::unique_ptr<VoiceWatchTimers> m_timers;
    std::unique_ptr<VoiceIceQueue> m_ice;
    std::unique_ptr<VoiceLevelMeter> m_meter;
    std::unique_ptr<VoiceMicrophone> m_microphone;
    std::unique_ptr<VoiceSignalOutbox> m_outbox;
    std::unique_ptr<TaskSet> m_tasks;
};

} // namespace zavro
