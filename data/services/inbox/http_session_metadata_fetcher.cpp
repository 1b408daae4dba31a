/*
 * Turns a session id into decoded session metadata in three stages: an authorised GET, normalising
 * of member names, and strict decoding. HttpSessionMetadataFetcher::fetch checks token, client and
 * id before anything is sent, then maps the HTTP status and hands a non-empty 2xx body to
 * SessionMetadataDocument. There normalised must run before decode, because decode looks up
 * snake-case names only. The small readers return a Result, so the first bad member ends the
 * decoding and its message travels up into the Malformed result.
 */
#include "data/services/inbox/http_session_metadata_fetcher.h"

#include "data/services/remote/http_client.h"
#include "data/services/remote/url_path_segment.h"
#include "domain/features/account/auth_state_repository.h"

#include "core/json/bounded_json.h"
#include "core/result/try_field.h"
#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>

#include <array>
#include <cmath>
#include <utility>
#include <variant>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;
using TimePoint = std::chrono::system_clock::time_point;

// Snake-case name first, camel-case name second. Members spelled alike in both forms, such as
// "version" or "sport", need no pair. A new two-word member read by decode needs one here, and the
// array size must grow with it.
constexpr std::array<std::pair<const char *, const char *>, 6> sessionAliases{{
    {"session_id", "sessionId"},
    {"session_name", "sessionName"},
    {"home_entity", "homeEntity"},
    {"away_entity", "awayEntity"},
    {"updated_at", "updatedAt"},
    {"recorder_id", "recorderId"},
}};

// The same pairs for each entry of "videos"; "id", "duration" and "status" are single words and
// are read directly.
constexpr std::array<std::pair<const char *, const char *>, 4> videoAliases{{
    {"camera_name", "cameraName"},
    {"started_at", "startedAt"},
    {"hls_url", "hlsUrl"},
    {"metadata_url", "metadataUrl"},
}};

// Adds the snake-case name beside the camel-case one and leaves the latter in place. {"hlsUrl":
// "a"} gains "hls_url": "a". A snake-case member that exists is never overwritten, even when it is
// null.
template <std::size_t N>
void alias(Json &object, const std::array<std::pair<const char *, const char *>, N> &pairs)
{
    for (const auto &[snake, camel] : pairs) {
        if (!object.contains(snake) && object.contains(camel)) {
            // The value is copied out first: inserting a new member into an ordered_json object
            // can move its storage, which would leave a reference to the camel-case member
            // dangling.
            Json value = object[camel];
            object[snake] = std::move(value);
        }
    }
}

Failure missing(const std::string &key)
{
    return Failure::decoding("metadata member " + key + " is missing or of the wrong type");
}

// Treats an explicit null like an absent member, so the readers below need only one check. The
// pointer refers into `object` and holds only while that object lives and is not changed.
const Json *present(const Json &object, const char *key)
{
    const auto it = object.find(key);
    if (it == object.end() || it->is_null())
        return nullptr;
    return &*it;
}

// Only the type is checked, so an empty text passes.
Result<std::string> requiredText(const Json &object, const char *key)
{
    const auto *value = present(object, key);
    if (!value || !value->is_string())
        return missing(key);
    return value->get<std::string>();
}

// Absent or null gives an empty optional, but a present value of another type is still a failure:
// "hls_url": 5 refuses the document instead of dropping the URL.
Result<std::optional<std::string>> optionalTextMember(const Json &object, const char *key)
{
    const auto *value = present(object, key);
    if (!value)
        return std::optional<std::string>{};
    if (!value->is_string())
        return missing(key);
    return std::optional<std::string>{value->get<std::string>()};
}

// Accepts fractions as well and cuts them towards zero: 12.9 becomes 12 and -12.9 becomes -12.
// Numbers written as text are refused.
Result<std::int64_t> requiredInteger(const Json &object, const char *key)
{
    const auto *value = present(object, key);
    if (!value || !value->is_number())
        return missing(key);
    // nlohmann stores a parsed non-negative integer as unsigned, so this direct path serves the
    // negative ones; the others pass the range check below.
    if (value->is_number_integer() && !value->is_number_unsigned())
        return value->get<std::int64_t>();
    const double number = value->get<double>();
    // The limit lies just under the largest 64-bit signed value, about 9.22e18. Casting a double
    // beyond that range is undefined behaviour, so 9.3e18 has to fail here.
    if (!std::isfinite(number) || std::abs(number) > 9.2e18)
        return missing(key);
    return static_cast<std::int64_t>(std::trunc(number));
}

// The JSON type picks the format: a string must parse as ISO-8601, a number counts as epoch
// milliseconds, so 1500 means 1.5 s after the epoch. A text of digits is not retried as a number.
Result<TimePoint> requiredTime(const Json &object, const char *key)
{
    const auto *value = present(object, key);
    if (value && value->is_string()) {
        if (const auto time = parseIsoTime(value->get_ref<const std::string &>()))
            return time->time;
        return Failure::decoding(std::string{"metadata member "} + key + " is no ISO-8601 time");
    }
    if (value && value->is_number()) {
        auto millis = requiredInteger(object, key);
        if (!millis)
            return millis.failure();
        return timeFromEpochMillis(*millis);
    }
    return missing(key);
}

// A team may be left out altogether, but one that is given must be whole: {"id": "7"} without a
// name fails the document, not just the team.
Result<std::optional<SessionMetadataEntityRef>> entityOf(const Json &object, const char *key)
{
    const auto *value = present(object, key);
    if (!value)
        return std::optional<SessionMetadataEntityRef>{};
    if (!value->is_object())
        return missing(key);
    auto id = requiredText(*value, "id");
    if (!id)
        return id.failure();
    auto name = requiredText(*value, "name");
    if (!name)
        return name.failure();
    return std::optional<SessionMetadataEntityRef>{
        SessionMetadataEntityRef{std::move(id).value(), std::move(name).value()}};
}

// Reads the snake-case names that alias has put in place. An entry that is no object fails here,
// before any member is looked up.
Result<SessionMetadataVideo> videoOf(const Json &item)
{
    if (!item.is_object())
        return Failure::decoding("metadata video is not an object");
    SessionMetadataVideo video;
    ZAVRO_TRY_FIELD(video.id, requiredText(item, "id"));
    ZAVRO_TRY_FIELD(video.cameraName, requiredText(item, "camera_name"));
    ZAVRO_TRY_FIELD(video.startedAt, requiredTime(item, "started_at"));
    ZAVRO_TRY_FIELD(video.duration, requiredInteger(item, "duration"));
    // The status has to be a text to get this far; the wire text is then mapped to the enum, so an
    // absent status and an unknown one take different paths.
    std::string status;
    ZAVRO_TRY_FIELD(status, requiredText(item, "status"));
    video.status = sessionMetadataVideoStatusFromWire(status);
    ZAVRO_TRY_FIELD(video.hlsUrl, optionalTextMember(item, "hls_url"));
    ZAVRO_TRY_FIELD(video.metadataUrl, optionalTextMember(item, "metadata_url"));
    return video;
}

} // namespace

// Works on a copy, so `body` stays as it came. Anything but an object is returned unchanged and
// left for decode to refuse.
Json SessionMetadataDocument::normalised(const Json &body)
{
    Json document = body;
    if (!document.is_object())
        return document;
    alias(document, sessionAliases);
    if (document.contains("videos") && document["videos"].is_array()) {
        Json videos = Json::array();
        // Entries that are no objects are carried over as they are, in the same order, so that
        // decode reports them instead of the list silently getting shorter.
        for (const auto &item : document["videos"]) {
            Json copy = item;
            if (copy.is_object())
                alias(copy, videoAliases);
            videos.push_back(std::move(copy));
        }
        document["videos"] = std::move(videos);
    }
    return document;
}

// Expects the output of normalised: a document with only "sessionId" would fail on "session_id".
// Nothing partial is returned; a single bad member refuses the whole document.
Result<SessionMetadata> SessionMetadataDocument::decode(const Json &document)
{
    if (!document.is_object())
        return Failure::decoding("metadata document is not an object");
    SessionMetadata metadata;
    ZAVRO_TRY_FIELD(metadata.version, requiredInteger(document, "version"));
    ZAVRO_TRY_FIELD(metadata.sessionId, requiredText(document, "session_id"));
    ZAVRO_TRY_FIELD(metadata.sessionName, requiredText(document, "session_name"));
    ZAVRO_TRY_FIELD(metadata.date, requiredTime(document, "date"));
    ZAVRO_TRY_FIELD(metadata.sport, requiredText(document, "sport"));
    // The list itself is required but may be empty, which gives metadata without videos.
    const auto *videos = present(document, "videos");
    if (!videos || !videos->is_array())
        return missing("videos");
    for (const auto &item : *videos) {
        auto video = videoOf(item);
        if (!video)
            return video.failure();
        metadata.videos.push_back(std::move(video).value());
    }
    ZAVRO_TRY_FIELD(metadata.updatedAt, requiredTime(document, "updated_at"));
    ZAVRO_TRY_FIELD(metadata.recorderId, requiredText(document, "recorder_id"));
    ZAVRO_TRY_FIELD(metadata.homeEntity, entityOf(document, "home_entity"));
    ZAVRO_TRY_FIELD(metadata.awayEntity, entityOf(document, "away_entity"));
    return metadata;
}

// m_client starts out as a failure because the real client needs the trimmed base URL, which
// exists only once the body runs. A client that cannot be created stays a failure, and fetch
// reports that on each call.
HttpSessionMetadataFetcher::HttpSessionMetadataFetcher(std::string apiBaseUrl, TokenProvider token,
                                                       std::shared_ptr<TimerSource> timers)
    : m_baseUrl(std::move(apiBaseUrl)), m_token(std::move(token)),
      m_client(Failure::notAvailable("metadata client"))
{
    // The request path starts with "/", so a base ending in "/" would double it. One slash is
    // removed: "base/" becomes "base", while "base//" becomes "base/".
    if (!m_baseUrl.empty() && m_baseUrl.back() == '/')
        m_baseUrl.pop_back();
    HttpClientOptions options;
    options.baseUrl = m_baseUrl;
    m_client = HttpClient::create(std::move(options), std::move(timers));
}

// The returned function shares ownership of the repository and asks it anew on each call, so a
// later sign-in or sign-out takes effect at the next fetch. A null repository behaves like a
// signed-out account.
HttpSessionMetadataFetcher::TokenProvider
HttpSessionMetadataFetcher::tokenOf(std::shared_ptr<AuthStateRepository> auth)
{
    return [auth = std::move(auth)]() -> std::optional<std::string> {
        if (!auth)
            return std::nullopt;
        const auto state = auth->current();
        if (!state)
            return std::nullopt;
        return state->session.token;
    };
}

QCoro::Task<SessionMetadataFetchResult> HttpSessionMetadataFetcher::fetch(std::string sessionId)
{
    // A provider that is not set, no token and an empty token all end the same way, before any
    // request goes out.
    const auto token = m_token ? m_token() : std::nullopt;
    if (!token || token->empty()) {
        m_logger.warning("Protected metadata fetch skipped without authentication");
        co_return SessionMetadataFetchNetwork{};
    }
    if (!m_client) {
        m_logger.warning("metadata.json fetch impossible: " + m_client.failure().toString());
        co_return SessionMetadataFetchNetwork{};
    }
    // The id becomes part of the URL path, so it is encoded first; an id the encoder refuses ends
    // the fetch without a request.
    const auto segment = encodePathSegment(sessionId, "session id");
    if (!segment) {
        m_logger.warning("metadata.json fetch refused: " + segment.failure().toString());
        co_return SessionMetadataFetchNetwork{};
    }
    HttpRequest request;
    request.method = HttpMethod::Get;
    request.url = "/api/v1/sessions/" + *segment + "/metadata";
    request.headers = {{"Authorization", "Bearer " + *token}, {"Accept", "application/json"}};
    request.timeouts.receive = std::chrono::seconds{5};
    // The fetcher may go while the request is out: the coroutine keeps what it needs.
    auto client = *m_client;
    const auto logger = m_logger;
    auto send = client->send(std::move(request));
    const auto outcome = co_await std::move(send);

    std::optional<HttpResponse> response;
    if (const auto *answer = std::get_if<HttpResponse>(&outcome)) {
        response = *answer;
    } else {
        const auto &error = std::get<HttpError>(outcome);
        // A bad-response error below 500 still holds the server's answer and joins the normal
        // path, so a 404 reported as an error gives NotFound like a plain one. Transport faults,
        // time-outs and 5xx stop here as Network.
        if (error.kind != TransportErrorKind::badResponse || !error.response ||
            error.response->status >= 500) {
            logger.warning(std::string{"metadata.json network error (type="} +
                               transportErrorKindName(error.kind) + ", sessionId=" + sessionId +
                               ")",
                           ErrorInfo("HttpError", error.toString()));
            co_return SessionMetadataFetchNetwork{};
        }
        response = *error.response;
    }
    const int status = response->status;
    if (status == 401 || status == 403 || status == 404)
        co_return SessionMetadataFetchNotFound{};
    if (status < 200 || status > 299) {
        logger.warning("metadata.json fetch failed: " + std::to_string(status) +
                       " for sessionId=" + sessionId);
        co_return SessionMetadataFetchNetwork{};
    }
    if (response->body.isEmpty())
        co_return SessionMetadataFetchMalformed{"empty body"};
    // The view borrows the bytes of `response`, which lives in the coroutine frame until fetch
    // returns.
    const auto body = BoundedJson::parse(std::string_view(
        response->body.constData(), static_cast<std::size_t>(response->body.size())));
    // Parse and decode failures end in the same Result, so one branch below logs both and turns
    // both into Malformed.
    Result<SessionMetadata> metadata =
        body ? SessionMetadataDocument::decode(SessionMetadataDocument::normalised(*body))
             : Result<SessionMetadata>(body.failure());
    if (!metadata) {
        logger.warning("metadata.json parse failed", ErrorInfo(metadata.failure()));
        const auto &failure = metadata.failure();
        co_return SessionMetadataFetchMalformed{failure.message().value_or(failure.toString())};
    }
    co_return SessionMetadataFetchOk{std::move(metadata).value()};
}

} // namespace zavro
