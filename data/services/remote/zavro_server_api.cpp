#include "data/services/remote/zavro_server_api.h"

#include "data/services/remote/responses/membership_summary.h"
#include "data/services/remote/responses/session_share_answers.h"
#include "data/services/remote/url_path_segment.h"
#include "data/services/remote/zavro_rest_api.h"

#include "core/time/iso_time.h"

#include <stdexcept>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

/// The text at `key`, which must be a text: anything else is an unreadable answer.
Result<std::string> requiredUrl(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || !it->is_string())
        return Failure::decoding(std::string{"\""} + key + "\" is missing or not a text");
    return it->get<std::string>();
}

/// "data" when it is an object, else `fallback`.
Json dataObjectOr(const Json &answer, Json fallback)
{
    const auto it = answer.find("data");
    if (it != answer.end() && it->is_object())
        return *it;
    return fallback;
}

template <typename T> ZavroRestApi::Call<T> call(RequestMethod method, std::string path)
{
    ZavroRestApi::Call<T> result;
    result.method = method;
    result.path = std::move(path);
    return result;
}

QCoro::Task<Result<void>> withoutValue(QCoro::Task<Result<bool>> task)
{
    auto result = co_await std::move(task);
    if (!result)
        co_return result.failure();
    co_return Result<void>{};
}

} // namespace

ZavroServerApi::ZavroServerApi(std::shared_ptr<HttpClient> client) : m_client(std::move(client)) {}

QCoro::Task<Result<ExchangeResponse>>
ZavroServerApi::exchangeToken(std::string identityToken,
                              std::shared_ptr<HttpCancelToken> cancel) const
{
    auto client = m_client;
    auto request = call<ExchangeResponse>(RequestMethod::POST, "/api/v1/auth/exchange");
    request.data = Json::object();
    request.headers = {{"Authorization", "Bearer " + identityToken}};
    request.timeout = requestTimeout;
    request.cancelToken = std::move(cancel);
    auto task = ZavroRestApi::request<ExchangeResponse>(
        std::move(client), ExchangeResponse::fromMap, std::move(request));
    co_return co_await std::move(task);
}

QCoro::Task<Result<ExchangeResponse>> ZavroServerApi::refreshToken(std::string refreshToken) const
{
    auto client = m_client;
    auto request = call<ExchangeResponse>(RequestMethod::POST, "/api/v1/auth/refresh");
    Json body = Json::object();
    body["refresh_token"] = refreshToken;
    request.data = std::move(body);
    request.timeout = requestTimeout;
    auto task = ZavroRestApi::request<ExchangeResponse>(
        std::move(client), ExchangeResponse::fromMap, std::move(request));
    co_return co_await std::move(task);
}

QCoro::Task<Result<void>> ZavroServerApi::logout(std::string refreshToken) const
{
    auto client = m_client;
    auto request = call<bool>(RequestMethod::POST, "/api/v1/auth/logout");
    Json body = Json::object();
    body["refresh_token"] = refreshToken;
    request.data = std::move(body);
    request.timeout = requestTimeout;
    auto task = ZavroRestApi::request<bool>(
        std::move(client), [](const Json &) -> Result<bool> { return true; }, std::move(request));
    auto dropped = withoutValue(std::move(task));
    co_return co_await std::move(dropped);
}

QCoro::Task<Result<void>> ZavroServerApi::registerDevice(std::string installSecret,
                                                         std::string deviceName,
                                                         std::string nodeId) const
{
    auto client = m_client;
    Json body = Json::object();
    body["node_id"] = nodeId;
    body["install_secret"] = installSecret;
    body["name"] = deviceName;
    body["platform"] = devicePlatformWire(DevicePlatform::Macos);
    auto task = ZavroRestApi::requestWithoutResponse(std::move(client), RequestMethod::POST,
                                                     "/api/v1/devices", std::move(body));
    co_return co_await std::move(task);
}

QCoro::Task<Result<MembershipHint>> ZavroServerApi::getMembershipSummary() const
{
    auto client = m_client;
    auto task = ZavroRestApi::request<MembershipHint>(
        std::move(client),
        [](const Json &answer) -> Result<MembershipHint> {
            return membershipHintFromAnswer(answer, std::chrono::system_clock::now());
        },
        call<MembershipHint>(RequestMethod::GET, "/api/v1/users/me/membership-summary"));
    co_return co_await std::move(task);
}

QCoro::Task<Result<std::string>> ZavroServerApi::getVideoPlaybackUrl(std::string videoId) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(videoId, "video id");
    if (!segment)
        co_return segment.failure();
    auto task = ZavroRestApi::request<std::string>(
        std::move(client), [](const Json &answer) { return requiredUrl(answer, "url"); },
        call<std::string>(RequestMethod::GET, "/api/v1/videos/" + *segment + "/url"));
    co_return co_await std::move(task);
}

QCoro::Task<Result<std::string>> ZavroServerApi::getVideoDownloadUrl(std::string videoId) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(videoId, "video id");
    if (!segment)
        co_return segment.failure();
    auto request =
        call<std::string>(RequestMethod::POST, "/api/v1/videos/" + *segment + "/download-url");
    request.data = Json::object();
    auto task = ZavroRestApi::request<std::string>(
        std::move(client), [](const Json &answer) { return requiredUrl(answer, "url"); },
        std::move(request));
    co_return co_await std::move(task);
}

QCoro::Task<Result<VideoThumbnailUrl>>
ZavroServerApi::getVideoThumbnailUrl(std::string videoId) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(videoId, "video id");
    if (!segment)
        co_return segment.failure();
    auto task = ZavroRestApi::request<VideoThumbnailUrl>(
        std::move(client),
        [](const Json &answer) -> Result<VideoThumbnailUrl> {
            auto url = requiredUrl(answer, "url");
            if (!url)
                return url.failure();
            const auto expires = answer.find("expires_at");
            std::optional<IsoTime> time;
            if (expires != answer.end() && expires->is_string())
                time = parseIsoTime(expires->get_ref<const std::string &>());
            // Not a decoding fault of the answer's shape: the server sent a broken date.
            if (!time)
                throw std::runtime_error("expires_at is not an ISO-8601 date-time");
            return VideoThumbnailUrl{std::move(url).value(), time->time};
        },
        call<VideoThumbnailUrl>(RequestMethod::GET,
                                "/api/v1/videos/" + *segment + "/thumbnail-url"));
    co_return co_await std::move(task);
}

QCoro::Task<Result<UploadProgressMap>>
ZavroServerApi::fetchSessionsUploadProgress(std::vector<std::string> sessionIds) const
{
    auto client = m_client;
    if (sessionIds.empty())
        co_return UploadProgressMap{};
    auto request = call<UploadProgressMap>(RequestMethod::POST, "/api/v1/sessions/upload-progress");
    Json body = Json::object();
    body["session_ids"] = sessionIds;
    request.data = std::move(body);
    auto task = ZavroRestApi::request<UploadProgressMap>(
        std::move(client),
        [](const Json &answer) -> Result<UploadProgressMap> {
            return UploadProgressWire::fromResponseBody(answer);
        },
        std::move(request));
    co_return co_await std::move(task);
}

QCoro::Task<Result<std::vector<Json>>>
ZavroServerApi::getEntityRosterSlots(std::string entityId) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(entityId, "entity id");
    if (!segment)
        co_return segment.failure();
    auto task = ZavroRestApi::request<std::vector<Json>>(
        std::move(client),
        [](const Json &answer) -> Result<std::vector<Json>> {
            std::vector<Json> slots;
            const auto data = answer.find("data");
            if (data != answer.end() && data->is_array()) {
                for (const auto &element : *data) {
                    if (element.is_object())
                        slots.push_back(element);
                }
            }
            return slots;
        },
        call<std::vector<Json>>(RequestMethod::GET,
                                "/api/v1/entities/" + *segment + "/roster-slots"));
    co_return co_await std::move(task);
}

QCoro::Task<Result<Json>> ZavroServerApi::getTacticsConfig(std::string entityId) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(entityId, "entity id");
    if (!segment)
        co_return segment.failure();
    auto task = ZavroRestApi::request<Json>(
        std::move(client),
        [](const Json &answer) -> Result<Json> { return dataObjectOr(answer, answer); },
        call<Json>(RequestMethod::GET, "/api/v1/entities/" + *segment + "/tactics-config"));
    co_return co_await std::move(task);
}

QCoro::Task<Result<Json>> ZavroServerApi::getSportMode(std::string slug) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(slug, "sport mode slug");
    if (!segment)
        co_return segment.failure();
    auto task = ZavroRestApi::request<Json>(
        std::move(client),
        [](const Json &answer) -> Result<Json> { return dataObjectOr(answer, Json::object()); },
        call<Json>(RequestMethod::GET, "/api/v1/sport-engine/sport-modes/" + *segment));
    co_return co_await std::move(task);
}

QCoro::Task<Result<Json>> ZavroServerApi::getSportSessionState(std::string sessionId) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(sessionId, "session id");
    if (!segment)
        co_return segment.failure();
    auto task = ZavroRestApi::request<Json>(
        std::move(client),
        [](const Json &answer) -> Result<Json> { return dataObjectOr(answer, Json::object()); },
        call<Json>(RequestMethod::GET, "/api/v1/sport-engine/sessions/" + *segment + "/state"));
    co_return co_await std::move(task);
}

QCoro::Task<Result<ChangelogEntry>> ZavroServerApi::getChangelogEntry(std::string version) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(version, "version");
    if (!segment)
        co_return segment.failure();
    auto task = ZavroRestApi::request<ChangelogEntry>(
        std::move(client), ChangelogEntry::fromAnswer,
        call<ChangelogEntry>(RequestMethod::GET, "/api/v1/changelog/" + *segment));
    co_return co_await std::move(task);
}

QCoro::Task<Result<ShareSigningKey>> ZavroServerApi::fetchShareSigningKey(std::string orgId) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(orgId, "org id");
    if (!segment)
        co_return segment.failure();
    auto task = ZavroRestApi::request<ShareSigningKey>(
        std::move(client),
        [orgId](const Json &answer) -> Result<ShareSigningKey> {
            return SessionShareAnswers::signingKey(answer, orgId);
        },
        call<ShareSigningKey>(RequestMethod::GET,
                              "/api/v1/orgs/" + *segment + "/share-signing-key"));
    co_return co_await std::move(task);
}

QCoro::Task<Result<SessionShareCreateOutcome>>
ZavroServerApi::createSessionShare(SessionShareAudience audience, SessionShareExpiresPreset preset,
                                   std::string sessionId, std::string shortCode,
                                   std::string token) const
{
    auto client = m_client;
    auto request = call<SessionShareCreateOutcome>(RequestMethod::POST, "/api/v1/session-shares");
    Json body = Json::object();
    body["token"] = token;
    body["short_code"] = shortCode;
    body["session_id"] = sessionId;
    body["audience"] = sessionShareAudienceWire(audience);
    body["expires_preset"] = sessionShareExpiresPresetWire(preset);
    request.data = std::move(body);
    request.onConflict = SessionShareAnswers::createConflict;
    auto task = ZavroRestApi::request<SessionShareCreateOutcome>(
        std::move(client), SessionShareAnswers::created, std::move(request));
    co_return co_await std::move(task);
}

QCoro::Task<Result<void>> ZavroServerApi::patchSessionShareShortCode(std::string shareId,
                                                                     std::string shortCode,
                                                                     std::string token) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(shareId, "share id");
    if (!segment)
        co_return segment.failure();
    Json body = Json::object();
    body["short_code"] = shortCode;
    body["token"] = token;
    auto task = ZavroRestApi::requestWithoutResponse(
        std::move(client), RequestMethod::PATCH,
        "/api/v1/session-shares/" + *segment + "/short-code", std::move(body));
    co_return co_await std::move(task);
}

QCoro::Task<Result<std::vector<SessionShareInfo>>>
ZavroServerApi::listSessionShares(std::string sessionId) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(sessionId, "session id");
    if (!segment)
        co_return segment.failure();
    auto task = ZavroRestApi::request<std::vector<SessionShareInfo>>(
        std::move(client), SessionShareAnswers::shares,
        call<std::vector<SessionShareInfo>>(RequestMethod::GET,
                                            "/api/v1/sessions/" + *segment + "/shares"));
    co_return co_await std::move(task);
}

QCoro::Task<Result<void>> ZavroServerApi::revokeSessionShare(std::string shareId) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(shareId, "share id");
    if (!segment)
        co_return segment.failure();
    auto task = ZavroRestApi::requestWithoutResponse(std::move(client), RequestMethod::DELETE,
                                                     "/api/v1/session-shares/" + *segment);
    co_return co_await std::move(task);
}

QCoro::Task<Result<SharedSessionResolveOutcome>>
ZavroServerApi::resolveSessionShare(std::string shareToken) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(shareToken, "share token");
    if (!segment)
        co_return segment.failure();
    auto task = ZavroRestApi::request<SharedSessionResolveOutcome>(
        std::move(client), SessionShareAnswers::resolve,
        call<SharedSessionResolveOutcome>(RequestMethod::GET,
                                          "/api/v1/session-shares/" + *segment));
    co_return co_await std::move(task);
}

QCoro::Task<Result<SharedSessionResolveOutcome>>
ZavroServerApi::fetchSessionShareSnapshot(std::string shareToken) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(shareToken, "share token");
    if (!segment)
        co_return segment.failure();
    auto task = ZavroRestApi::request<SharedSessionResolveOutcome>(
        std::move(client), SessionShareAnswers::resolve,
        call<SharedSessionResolveOutcome>(RequestMethod::GET,
                                          "/api/v1/session-shares/" + *segment + "/snapshot"));
    co_return co_await std::move(task);
}

QCoro::Task<Result<SharedShareStatus>>
ZavroServerApi::fetchSessionShareStatus(std::string shareToken) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(shareToken, "share token");
    if (!segment)
        co_return segment.failure();
    auto task = ZavroRestApi::request<SharedShareStatus>(
        std::move(client), SessionShareAnswers::status,
        call<SharedShareStatus>(RequestMethod::GET,
                                "/api/v1/session-shares/" + *segment + "/status"));
    co_return co_await std::move(task);
}

QCoro::Task<Result<AcceptShareOutcome>>
ZavroServerApi::acceptOpponentShare(std::string eventsSnapshot, std::string targetEntityId,
                                    std::optional<std::string> targetSessionId,
                                    std::string shareToken) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(shareToken, "share token");
    if (!segment)
        co_return segment.failure();
    auto request = call<AcceptShareOutcome>(RequestMethod::POST,
                                            "/api/v1/session-shares/" + *segment + "/accept");
    Json body = Json::object();
    body["target_entity_id"] = targetEntityId;
    if (targetSessionId)
        body["target_session_id"] = *targetSessionId;
    body["events_snapshot"] = eventsSnapshot;
    request.data = std::move(body);
    request.onError = SessionShareAnswers::acceptError;
    auto task = ZavroRestApi::request<AcceptShareOutcome>(
        std::move(client), SessionShareAnswers::accepted, std::move(request));
    co_return co_await std::move(task);
}

QCoro::Task<Result<std::vector<SessionLinkReports>>>
ZavroServerApi::getSessionSnapshotReports(std::string sessionId) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(sessionId, "session id");
    if (!segment)
        co_return segment.failure();
    auto task = ZavroRestApi::request<std::vector<SessionLinkReports>>(
        std::move(client), SessionShareAnswers::snapshotReports,
        call<std::vector<SessionLinkReports>>(RequestMethod::GET, "/api/v1/sessions/" + *segment +
                                                                      "/snapshot-reports"));
    co_return co_await std::move(task);
}

ZavroLinkApi::ZavroLinkApi(std::shared_ptr<HttpClient> client) : m_client(std::move(client)) {}

QCoro::Task<Result<void>> ZavroLinkApi::registerLink(std::string code, std::string longUrl) const
{
    auto client = m_client;
    Json body = Json::object();
    body["code"] = code;
    body["long_url"] = longUrl;
    auto task = ZavroRestApi::requestWithoutResponse(std::move(client), RequestMethod::POST,
                                                     "/api/links", std::move(body));
    co_return co_await std::move(task);
}

QCoro::Task<Result<std::optional<std::string>>> ZavroLinkApi::lookupLink(std::string code) const
{
    auto client = m_client;
    const auto segment = encodePathSegment(code, "short code");
    if (!segment)
        co_return segment.failure();
    auto task = ZavroRestApi::request<std::optional<std::string>>(
        std::move(client),
        [](const Json &answer) -> Result<std::optional<std::string>> {
            if (!answer.is_object())
                return Failure::decoding("short link answer is not an object");
            const auto it = answer.find("long_url");
            if (it == answer.end() || !it->is_string() || it->get<std::string>().empty())
                return std::optional<std::string>{};
            return std::optional<std::string>(it->get<std::string>());
        },
        call<std::optional<std::string>>(RequestMethod::GET, "/api/links/" + *segment));
    co_return co_await std::move(task);
}

} // namespace zavro
