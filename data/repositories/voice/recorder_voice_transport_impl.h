#pragma once

#include "domain/features/voice/recorder_voice_transport.h"

#include "core/log/zavro_logger.h"

#include <memory>
#include <optional>
#include <string>

namespace zavro {

class ServiceLocator;
class ZavroBoxConnection;
struct PushEvent;

/// The voice transport on the box link's active connection. It follows the connection stream
/// (which passes through none between two boxes), publishes whether one exists, and turns the
/// raw events of one session's voice channel into typed records. Main thread only.
class RecorderVoiceTransportImpl final : public RecorderVoiceTransport
{
public:
    explicit RecorderVoiceTransportImpl(Stream<std::shared_ptr<ZavroBoxConnection>> connections);
    ~RecorderVoiceTransportImpl() override;
    RecorderVoiceTransportImpl(const RecorderVoiceTransportImpl &) = delete;
    RecorderVoiceTransportImpl &operator=(const RecorderVoiceTransportImpl &) = delete;

    Stream<bool> watchReady() override { return m_ready.stream(); }
    Stream<VoiceEvent> events(const std::string &sessionId) override;

    QCoro::Task<Result<std::vector<VoiceChannelInfo>>> listChannels(std::string sessionId) override;
    QCoro::Task<Result<VoiceChannelInfo>> createChannel(std::string sessionId,
                                                        std::string name) override;
    QCoro::Task<Result<VoiceJoinResult>> join(std::string channelId, std::string displayName,
                                              bool listenOnly,
                                              std::optional<std::string> memberToken) override;
    QCoro::Task<Result<void>> leave(std::string channelId, std::string memberToken) override;
    QCoro::Task<Result<void>> heartbeat(std::string channelId, std::string memberToken) override;
    QCoro::Task<Result<void>> setSpeaking(std::string channelId, std::string memberToken,
                                          bool speaking) override;
    QCoro::Task<Result<void>> sendSignal(std::string channelId, VoiceSignalKind kind,
                                         std::string memberToken, std::string payload,
                                         std::string to) override;

    /// One raw event of the session's channel, as the socket hands it on (an object, or a JSON
    /// text in frames of other sockets).
    void handleRawEvent(const PushEvent &event);

private:
    void onConnection(const std::shared_ptr<ZavroBoxConnection> &connection);
    void attachRawEvents();
    void closeEventStream();
    /// The REST client of the current connection, held for the call; none without one.
    std::shared_ptr<ZavroBoxConnection> connectionForCall() const;

    ZavroLogger m_logger{"RecorderVoiceTransport"};
    std::shared_ptr<ZavroBoxConnection> m_connection;
    BehaviorSubject<bool> m_ready{false};
    std::optional<std::string> m_eventSession;
    std::unique_ptr<StreamController<VoiceEvent>> m_events;
    Subscription m_raw;
    Subscription m_connectionSub;
};

/// Registers the transport as a lazy singleton under `RecorderVoiceTransport`, built on the box
/// link's active connection. Leaves one already registered (a test's) in place.
void injectVoiceTransport(ServiceLocator &locator);

} // namespace zavro
