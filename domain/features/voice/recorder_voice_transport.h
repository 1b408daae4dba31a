#pragma once

#include "domain/features/voice/voice_records.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The voice feature's way to the box: REST calls on the box link's current connection and the
/// typed events of one session's voice channel. Without a connection every call gives
/// NotAvailable and sends nothing. Main thread only.
class RecorderVoiceTransport
{
public:
    virtual ~RecorderVoiceTransport() = default;

    /// Replays: true while the box link has a connection.
    virtual Stream<bool> watchReady() = 0;
    /// The events of one session at a time: asking for another session ends this stream for all
    /// its listeners, and so does losing the connection.
    virtual Stream<VoiceEvent> events(const std::string &sessionId) = 0;

    virtual QCoro::Task<Result<std::vector<VoiceChannelInfo>>>
    listChannels(std::string sessionId) = 0;
    virtual QCoro::Task<Result<VoiceChannelInfo>> createChannel(std::string sessionId,
                                                                std::string name) = 0;
    virtual QCoro::Task<Result<VoiceJoinResult>>
    join(std::string channelId, std::string displayName, bool listenOnly = false,
         std::optional<std::string> memberToken = std::nullopt) = 0;
    virtual QCoro::Task<Result<void>> leave(std::string channelId, std::string memberToken) = 0;
    virtual QCoro::Task<Result<void>> heartbeat(std::string channelId, std::string memberToken) = 0;
    virtual QCoro::Task<Result<void>> setSpeaking(std::string channelId, std::string memberToken,
                                                  bool speaking) = 0;
    virtual QCoro::Task<Result<void>> sendSignal(std::string channelId, VoiceSignalKind kind,
                                                 std::string memberToken, std::string payload,
                                                 std::string to) = 0;
};

} // namespace zavro
