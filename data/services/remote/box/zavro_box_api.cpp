#include "data/services/remote/box/zavro_box_api.h"

#include "data/services/remote/url_path_segment.h"
#include "data/services/remote/zavro_rest_api.h"

#include <nlohmann/json.hpp>

namespace zavro {

using nlohmann::ordered_json;

namespace {

constexpr const char *memberTokenHeader = "X-Voice-Member-Token";

HttpHeaders memberHeaders(const std::optional<std::string> &memberToken)
{
    HttpHeaders headers;
    if (memberToken)
        headers.emplace_back(memberTokenHeader, *memberToken);
    return headers;
}

Result<ordered_json> wholeObject(const ordered_json &json)
{
    return json;
}

} // namespace

ZavroBoxApi::ZavroBoxApi(std::shared_ptr<HttpClient> client) : m_client(std::move(client)) {}

QCoro::Task<Result<RecorderInfo>> ZavroBoxApi::getRecorderInfo()
{
    ZavroRestApi::Mapper<RecorderInfo> mapper = decodeRecorderInfo;
    ZavroRestApi::Call<RecorderInfo> call;
    call.path = "/info";
    auto answer = ZavroRestApi::request<RecorderInfo>(m_client, std::move(mapper), std::move(call));
    co_return co_await std::move(answer);
}

QCoro::Task<Result<void>> ZavroBoxApi::verifyAdminToken()
{
    auto answer = ZavroRestApi::requestWithoutResponse(m_client, RequestMethod::GET, "/admin/info");
    co_return co_await std::move(answer);
}

QCoro::Task<Result<void>> ZavroBoxApi::startUpdate()
{
    auto answer =
        ZavroRestApi::requestWithoutResponse(m_client, RequestMethod::POST, "/admin/update/start");
    co_return co_await std::move(answer);
}

QCoro::Task<Result<std::vector<CameraResource>>> ZavroBoxApi::getCameras()
{
    ZavroRestApi::Mapper<CameraResource> mapper = decodeCameraResource;
    auto answer =
        ZavroRestApi::requestList<CameraResource>(m_client, std::move(mapper), "/cameras");
    co_return co_await std::move(answer);
}

QCoro::Task<Result<void>> ZavroBoxApi::startRecording(std::int64_t cameraId, RecordingData data)
{
    const std::string path = "/cameras/" + std::to_string(cameraId) + "/recording/start";
    std::optional<ordered_json> body = data.toJson();
    auto answer =
        ZavroRestApi::requestWithoutResponse(m_client, RequestMethod::POST, path, std::move(body));
    co_return co_await std::move(answer);
}

QCoro::Task<Result<std::vector<RecordingResource>>> ZavroBoxApi::getRecordings()
{
    ZavroRestApi::Mapper<RecordingResource> mapper = decodeRecordingResource;
    auto answer =
        ZavroRestApi::requestList<RecordingResource>(m_client, std::move(mapper), "/recordings");
    co_return co_await std::move(answer);
}

QCoro::Task<Result<void>> ZavroBoxApi::stopRecording(std::string recordingId)
{
    auto segment = encodePathSegment(recordingId, "recording id");
    if (!segment)
        co_return segment.failure();
    const std::string path = "/recordings/" + segment.value() + "/stop";
    auto answer = ZavroRestApi::requestWithoutResponse(m_client, RequestMethod::POST, path);
    co_return co_await std::move(answer);
}

QCoro::Task<Result<ordered_json>> ZavroBoxApi::voiceObject(std::string path,
                                                           std::optional<ordered_json> body,
                                                           std::optional<std::string> memberToken,
                                                           bool post)
{
    ZavroRestApi::Mapper<ordered_json> mapper = wholeObject;
    ZavroRestApi::Call<ordered_json> call;
    call.method = post ? RequestMethod::POST : RequestMethod::GET;
    call.path = std::move(path);
    call.data = std::move(body);
    call.headers = memberHeaders(memberToken);
    auto answer = ZavroRestApi::request<ordered_json>(m_client, std::move(mapper), std::move(call));
    co_return co_await std::move(answer);
}

QCoro::Task<Result<void>> ZavroBoxApi::voiceCommand(std::string channelId, const char *action,
                                                    std::optional<ordered_json> body,
                                                    std::optional<std::string> memberToken)
{
    auto segment = encodePathSegment(channelId, "voice channel id");
    if (!segment)
        co_return segment.failure();
    const std::string path = "/voice/channels/" + segment.value() + "/" + action;
    auto answer = ZavroRestApi::requestWithoutResponse(m_client, RequestMethod::POST, path,
                                                       std::move(body), memberHeaders(memberToken));
    co_return co_await std::move(answer);
}

QCoro::Task<Result<ordered_json>> ZavroBoxApi::listVoiceChannels(std::string sessionId)
{
    auto segment = encodePathSegment(sessionId, "session id");
    if (!segment)
        co_return segment.failure();
    auto answer = voiceObject("/voice/sessions/" + segment.value() + "/channels", std::nullopt,
                              std::nullopt, false);
    co_return co_await std::move(answer);
}

QCoro::Task<Result<ordered_json>> ZavroBoxApi::createVoiceChannel(std::string sessionId,
                                                                  std::string name)
{
    auto segment = encodePathSegment(sessionId, "session id");
    if (!segment)
        co_return segment.failure();
    ordered_json body = ordered_json::object();
    body["name"] = std::move(name);
    auto answer = voiceObject("/voice/sessions/" + segment.value() + "/channels", std::move(body),
                              std::nullopt, true);
    co_return co_await std::move(answer);
}

QCoro::Task<Result<ordered_json>>
ZavroBoxApi::joinVoiceChannel(std::string channelId, bool listenOnly,
                              std::optional<std::string> memberToken, std::string name)
{
    auto segment = encodePathSegment(channelId, "voice channel id");
    if (!segment)
        co_return segment.failure();
    // "listenOnly" is the one camelCase key of the box.
    ordered_json body = ordered_json::object();
    body["name"] = std::move(name);
    body["listenOnly"] = listenOnly;
    auto answer = voiceObject("/voice/channels/" + segment.value() + "/join", std::move(body),
                              std::move(memberToken), true);
    co_return co_await std::move(answer);
}

QCoro::Task<Result<void>> ZavroBoxApi::leaveVoiceChannel(std::string channelId,
                                                         std::optional<std::string> memberToken)
{
    auto answer = voiceCommand(std::move(channelId), "leave", std::nullopt, std::move(memberToken));
    co_return co_await std::move(answer);
}

QCoro::Task<Result<void>> ZavroBoxApi::voiceHeartbeat(std::string channelId,
                                                      std::optional<std::string> memberToken)
{
    auto answer =
        voiceCommand(std::move(channelId), "heartbeat", std::nullopt, std::move(memberToken));
    co_return co_await std::move(answer);
}

QCoro::Task<Result<void>> ZavroBoxApi::setVoiceSpeaking(std::string channelId,
                                                        std::optional<std::string> memberToken,
                                                        bool speaking)
{
    ordered_json body = ordered_json::object();
    body["speaking"] = speaking;
    auto answer =
        voiceCommand(std::move(channelId), "speaking", std::move(body), std::move(memberToken));
    co_return co_await std::move(answer);
}

QCoro::Task<Result<void>> ZavroBoxApi::sendVoiceSignal(std::string channelId, std::string kind,
                                                       std::optional<std::string> memberToken,
                                                       std::string payload, std::string to)
{
    ordered_json body = ordered_json::object();
    body["to"] = std::move(to);
    body["kind"] = std::move(kind);
    body["payload"] = std::move(payload);
    auto answer =
        voiceCommand(std::move(channelId), "signal", std::move(body), std::move(memberToken));
    co_return co_await std::move(answer);
}

} // namespace zavro
