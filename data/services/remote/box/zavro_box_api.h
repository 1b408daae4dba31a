#pragma once

#include "data/repositories/box/box_wire_models.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <QCoro/QCoroTask>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class HttpClient;

/// The typed client of the recorder box's REST API. Paths are relative to the client's base URL
/// (the box URL followed by "/api"); every call goes through the shared REST helper, so an answer
/// maps to a value or a typed failure the same way as for the cloud. Ids from peers are put into
/// paths only through the path-segment check. Holds no state beyond the client.
class ZavroBoxApi
{
public:
    explicit ZavroBoxApi(std::shared_ptr<HttpClient> client);

    QCoro::Task<Result<RecorderInfo>> getRecorderInfo();
    /// Success when the bearer is accepted on the box's admin API; the answer is not read.
    QCoro::Task<Result<void>> verifyAdminToken();
    QCoro::Task<Result<void>> startUpdate();
    QCoro::Task<Result<std::vector<CameraResource>>> getCameras();
    QCoro::Task<Result<void>> startRecording(std::int64_t cameraId, RecordingData data);
    QCoro::Task<Result<std::vector<RecordingResource>>> getRecordings();
    QCoro::Task<Result<void>> stopRecording(std::string recordingId);

    /// The voice calls answer with the box's object undecoded; a member token, when given, goes
    /// in "X-Voice-Member-Token".
    QCoro::Task<Result<nlohmann::ordered_json>> listVoiceChannels(std::string sessionId);
    QCoro::Task<Result<nlohmann::ordered_json>> createVoiceChannel(std::string sessionId,
                                                                   std::string name);
    QCoro::Task<Result<nlohmann::ordered_json>>
    joinVoiceChannel(std::string channelId, bool listenOnly, std::optional<std::string> memberToken,
                     std::string name);
    QCoro::Task<Result<void>> leaveVoiceChannel(std::string channelId,
                                                std::optional<std::string> memberToken);
    QCoro::Task<Result<void>> voiceHeartbeat(std::string channelId,
                                             std::optional<std::string> memberToken);
    QCoro::Task<Result<void>>
    setVoiceSpeaking(std::string channelId, std::optional<std::string> memberToken, bool speaking);
    QCoro::Task<Result<void>> sendVoiceSignal(std::string channelId, std::string kind,
                                              std::optional<std::string> memberToken,
                                              std::string payload, std::string to);

    const std::shared_ptr<HttpClient> &client() const { return m_client; }

private:
    QCoro::Task<Result<nlohmann::ordered_json>>
    voiceObject(std::string path, std::optional<nlohmann::ordered_json> body,
                std::optional<std::string> memberToken, bool post);
    QCoro::Task<Result<void>> voiceCommand(std::string channelId, const char *action,
                                           std::optional<nlohmann::ordered_json> body,
                                           std::optional<std::string> memberToken);

    std::shared_ptr<HttpClient> m_client;
};

} // namespace zavro
