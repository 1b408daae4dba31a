#pragma once

#include "app/features/voice/voice_peer_connection.h"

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
template <typename T> class SharedOutcome;

/// Sends one signal to a member through the box.
using VoiceSignalSender =
    std::function<QCoro::Task<>(std::string to, VoiceSignalKind kind, std::string payload)>;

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
/// and candidate leaves through the signal sender; signals arrive through `handleSignal`. Mesh
/// changes run one after the other; callbacks and watches check that the connection they belong
/// to is still the peer's before they act. Main thread only.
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

    Stream<std::map<std::string, double>> watchIncomingAudioLevels() const
    {
        return m_levels.stream();
    }
    const std::shared_ptr<VoiceMediaStream> &localStream() const { return m_localStream; }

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
    struct AudioTotals
    {
        double totalAudioEnergy = 0;
        double totalSamplesDuration = 0;
    };

    explicit WebRtcVoiceEngine(WebRtcVoiceEngineOptions options);

    QCoro::Task<Result<void>> enqueue(std::function<QCoro::Task<>()> operation);
    QCoro::Task<> doSyncPeers(std::vector<VoiceMember> members);
    QCoro::Task<> doHandleSignal(VoiceSignalEvent signal);
    QCoro::Task<> doDropAllPeers();
    Connection createPeer(const std::string &peerId);
    QCoro::Task<> offerTo(std::string peerId, Connection connection);
    void queueIce(const std::string &peerId, VoiceIceCandidate candidate);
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
    QCoro::Task<> sleep(std::chrono::milliseconds delay);
    void scheduleLevelPoll();
    void sendSignal(std::string to, VoiceSignalKind kind, std::string payload);
    QCoro::Task<> sendSignalAwaited(std::string to, VoiceSignalKind kind, std::string payload);
    QCoro::Task<> sendSignalQuietly(std::string to, VoiceSignalKind kind, std::string payload);

    WebRtcVoiceEngineOptions m_options;
    ZavroLogger m_logger{"WebRtcVoiceEngine"};
    std::string m_selfPeerId;
    VoiceSignalSender m_sender;
    std::map<std::string, Connection> m_peers;
    std::map<std::string, Connection> m_connected;
    std::map<std::string, Connection> m_pendingOffers;
    std::set<std::string> m_offered;
    std::set<std::string> m_remoteDescription;
    std::map<std::string, std::vector<VoiceIceCandidate>> m_pendingIce;
    std::set<std::string> m_recovering;
    /// The peers of the latest roster: only they may signal this engine.
    std::set<std::string> m_members;
    std::shared_ptr<SharedOutcome<bool>> m_chainTail;
    std::shared_ptr<VoiceMediaStream> m_localStream;
    bool m_disposed = false;
    bool m_pollBusy = false;
    std::unique_ptr<OneShotTimer> m_levelTimer;
    std::map<std::uint64_t, std::unique_ptr<OneShotTimer>> m_watches;
    std::uint64_t m_nextWatch = 0;
    std::vector<std::shared_ptr<SharedOutcome<bool>>> m_sleepers;
    std::unique_ptr<TaskSet> m_tasks;
    std::map<std::string, AudioTotals> m_totals;
    std::map<std::string, double> m_smoothed;
    BehaviorSubject<std::map<std::string, double>> m_levels{std::map<std::string, double>{}};
};

} // namespace zavro
