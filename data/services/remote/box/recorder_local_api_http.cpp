/*
 * Carries out the set-up and administration calls to a recorder box, one coroutine per call. Most
 * take the same path: check the input, run `exchange`, judge the Reply, then read the JSON inside
 * a try block, so that a wrong type ends as a logged failure and not as an exception.
 * `getSetupStatus` and `provisionRecorder` first find the box through `setupBaseUrl`; the other
 * box calls are given its base URL. A password reset takes two steps: `requestPasswordReset` gets
 * a signed payload from the box and `relayPasswordReset` posts it to a configured relay.
 */
#include "data/services/remote/box/recorder_local_api_http.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/log/zavro_logger.h"
#include "core/time/iso_time.h"
#include "data/services/remote/box/recorder_local_api_exchange.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/url_path_segment.h"
#include "data/services/remote/zavro_rest_api.h"

#include <nlohmann/json.hpp>

#include <QHostAddress>
#include <QHostInfo>
#include <QUrl>

#include <stdexcept>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;
using namespace std::chrono_literals;

using detail::exchange;
using detail::optionalBool;
using detail::optionalText;
using detail::Reply;
using detail::timeouts;
using detail::WrongType;

// The set-up calls bound every phase; the admin calls name only a connect time-out, and their
// answers are bounded here too so that no call can wait for ever.
const HttpTimeouts setupTimeouts = timeouts(10s, 10s, 10s);
// The order is connect, receive, send: here 10 seconds to connect and 20 for either of the others.
const HttpTimeouts adminTimeouts = timeouts(10s, 20s, 20s);
// Deleting gets 45 seconds for the answer, more than double the other admin calls.
const HttpTimeouts deleteTimeouts = timeouts(10s, 45s, 20s);
const HttpTimeouts relayTimeouts = timeouts(15s, 20s, 20s);

/// Empty, or white space at either end.
bool hasBlankEnds(const std::string &password)
{
    // Four characters count as blank. "a b" passes because inner spaces are allowed, " ab" does
    // not. The empty test has to come first, since front() and back() are undefined on an empty
    // string.
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r'; };
    return password.empty() || blank(password.front()) || blank(password.back());
}

/// "scheme://host[:port]" of an absolute URL; none for anything else.
std::optional<std::string> relayOriginOf(const std::string &url)
{
    // StrictMode makes QUrl reject a malformed address where its default mode would try to repair
    // it.
    const QUrl parsed(QString::fromStdString(url), QUrl::StrictMode);
    // An address with a user name or password is refused outright; dropping that part silently
    // would let it compare equal to a plain one.
    if (!parsed.isValid() || parsed.host().isEmpty() || !parsed.userInfo().isEmpty())
        return std::nullopt;
    // Scheme and host are lower-cased so that case does not matter in the comparison; path and
    // query are left out.
    std::string origin =
        parsed.scheme().toLower().toStdString() + "://" + parsed.host().toLower().toStdString();
    // port() is -1 when the URL names none. A default port is not filled in, so an https origin
    // with ":443" and one without it count as different.
    if (parsed.port() >= 0)
        origin += ":" + std::to_string(parsed.port());
    return origin;
}

} // namespace

// Only "enabled" decides whether there is a result at all: it must be a boolean. A missing or
// malformed "available_update" just leaves `availableUpdate` empty.
std::optional<RecorderAutoUpdateSettings> parseRecorderAutoUpdateSettings(const Json &answer)
{
    if (!answer.is_object())
        return std::nullopt;
    const auto enabled = answer.find("enabled");
    if (enabled == answer.end() || !enabled->is_boolean())
        return std::nullopt;
    RecorderAutoUpdateSettings settings;
    settings.enabled = enabled->get<bool>();
    const auto update = answer.find("available_update");
    if (update != answer.end() && update->is_object()) {
        const auto version = update->find("version");
        const auto sha = update->find("bundle_sha");
        // Version and sha are needed together; with one of them missing, no update is reported.
        if (version != update->end() && version->is_string() && sha != update->end() &&
            sha->is_string()) {
            RecorderAvailableUpdate available{version->get<std::string>(), sha->get<std::string>(),
                                              std::nullopt};
            const auto detected = update->find("detected_at");
            if (detected != update->end() && detected->is_string()) {
                // A date that cannot be parsed leaves `detectedAt` empty, and the update is still
                // reported.
                if (const auto parsed = parseIsoTime(detected->get<std::string>()))
                    available.detectedAt = parsed->time;
            }
            settings.availableUpdate = std::move(available);
        }
    }
    return settings;
}

RecorderLocalApiHttp::RecorderLocalApiHttp(RecorderLocalApiOptions options)
    : m_options(std::move(options))
{
    // Guarantees that a resolver is set, so `setupBaseUrl` can call it without a check.
    if (!m_options.resolveHost)
        m_options.resolveHost = &RecorderLocalApiHttp::resolveWithPlatform;
}

QCoro::Task<std::optional<std::string>> RecorderLocalApiHttp::resolveWithPlatform(std::string host)
{
    QHostAddress literal;
    // A host that is already a numeric address needs no lookup and returns at once, in Qt's own
    // spelling of it.
    if (literal.setAddress(QString::fromStdString(host)))
        co_return literal.toString().toStdString();
    // The timer and the lookup callback both hold this outcome by shared pointer, so it stays
    // alive for whichever of them fires late.
    auto lookup = std::make_shared<SharedOutcome<std::optional<std::string>>>();
    // Bounds the wait: without an answer after 3 seconds the host counts as not found.
    auto limit = qtTimerSource()->createTimer([lookup] { lookup->complete(std::nullopt); });
    limit->start(3s);
    const int id =
        QHostInfo::lookupHost(QString::fromStdString(host), [lookup](const QHostInfo &info) {
            if (info.error() != QHostInfo::NoError) {
                lookup->complete(std::nullopt);
                return;
            }
            // Takes the first IPv4 address in the resolver's order. For a list of one IPv6 and two
            // IPv4 addresses that is the second entry; a host with IPv6 addresses alone gives
            // none.
            std::optional<std::string> chosen;
            for (const auto &address : info.addresses()) {
                if (address.protocol() == QAbstractSocket::IPv4Protocol) {
                    chosen = address.toString().toStdString();
                    break;
                }
            }
            lookup->complete(chosen);
        });
    auto found = co_await SharedOutcome<std::optional<std::string>>::wait(lookup);
    // After a time-out the lookup is still pending, and this tells Qt to drop it.
    if (!found)
        QHostInfo::abortHostLookup(id);
    co_return found;
}

// Finds the base URL for the set-up calls in up to two attempts: the candidate as it stands, then
// the candidate with its host name replaced by a numeric address. None means that no usable
// address was found.
QCoro::Task<std::optional<std::string>> RecorderLocalApiHttp::setupBaseUrl()
{
    // Both an unset callback and a callback that answers none lead to the configured `lanHost`.
    const auto known = m_options.setupBaseUrl ? m_options.setupBaseUrl() : std::nullopt;
    const std::string candidate = known ? *known : "http://" + m_options.lanHost;
    if (auto numeric = HttpClient::validateBaseUrl(candidate, true))
        co_return std::move(numeric).value();
    // A host name: the client refuses plain http to names, so it goes by its numeric address.
    const QUrl parsed(QString::fromStdString(candidate), QUrl::StrictMode);
    // The second attempt is for plain http alone; a rejected candidate with any other scheme ends
    // here.
    if (!parsed.isValid() || parsed.host().isEmpty() || parsed.scheme() != "http")
        co_return std::nullopt;
    auto resolving = m_options.resolveHost(parsed.host().toStdString());
    const auto address = co_await std::move(resolving);
    if (!address)
        co_return std::nullopt;
    // Only host and port are carried over, so a path in the candidate is dropped.
    std::string rebuilt = "http://" + *address;
    if (parsed.port() >= 0)
        rebuilt += ":" + std::to_string(parsed.port());
    // The resolved address goes through the same check as a typed one, so a name cannot lead to an
    // address that the client would refuse.
    auto checked = HttpClient::validateBaseUrl(rebuilt, true);
    if (!checked)
        co_return std::nullopt;
    co_return std::move(checked).value();
}

QCoro::Task<std::optional<RecorderSetupStatus>> RecorderLocalApiHttp::getSetupStatus()
{
    auto finding = setupBaseUrl();
    const auto base = co_await std::move(finding);
    if (!base) {
        detail::recorderLocalApiLogger().warning("getSetupStatus failed",
                                                 ErrorInfo("NoBox", "no box address"));
        co_return std::nullopt;
    }
    // From here on the work is the same as for a caller who already knows the address.
    co_return co_await getSetupStatusAt(*base);
}

// Asks without a bearer token. The value of "organization_linked" is not kept, but a wrong type
// there still fails the call.
QCoro::Task<std::optional<RecorderSetupStatus>>
RecorderLocalApiHttp::getSetupStatusAt(std::string baseUrl)
{
    auto sending = exchange(baseUrl, std::nullopt, RequestMethod::GET, "/api/setup/status",
                            std::nullopt, setupTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    try {
        // The body is required here because `object()` turns an empty one into {}, which would
        // read as a box that is not provisioned.
        if (!reply.ok() || !reply.answer.body)
            throw std::runtime_error("no usable answer " + reply.describe());
        const Json answer = reply.object();
        RecorderSetupStatus status;
        // "provisioned" wins when the key exists, even as null, which reads as false. Otherwise
        // "needs_setup" is inverted: false gives provisioned, while true or a missing key gives
        // not provisioned.
        if (answer.contains("provisioned"))
            status.provisioned = optionalBool(answer, "provisioned").value_or(false);
        else
            status.provisioned = !optionalBool(answer, "needs_setup").value_or(true);
        (void)optionalBool(answer, "organization_linked");
        status.recorderId = optionalText(answer, "recorder_id");
        status.linkCode = optionalText(answer, "link_code");
        status.adminEmail = optionalText(answer, "admin_email");
        co_return status;
    } catch (const std::exception &e) {
        detail::recorderLocalApiLogger().warning("getSetupStatus failed", ErrorInfo(e));
        co_return std::nullopt;
    }
}

// None after the request has gone out does not prove that the box is unchanged, because an answer
// lost on the way gives the same result.
QCoro::Task<std::optional<RecorderProvisionResult>>
RecorderLocalApiHttp::provisionRecorder(std::optional<std::string> email, std::string name,
                                        std::string password)
{
    // The sign-in trims what is typed, so a password with spaces at its ends could never be
    // typed again: refused before anything is sent.
    if (hasBlankEnds(password)) {
        detail::recorderLocalApiLogger().warning(
            "provisionRecorder failed",
            ErrorInfo("Validation", "the password is empty or has spaces at its ends"));
        co_return std::nullopt;
    }
    auto finding = setupBaseUrl();
    const auto base = co_await std::move(finding);
    if (!base) {
        detail::recorderLocalApiLogger().warning("provisionRecorder failed",
                                                 ErrorInfo("NoBox", "no box address"));
        co_return std::nullopt;
    }
    // The email joins the body only when it is non-empty, so the box gets no "email" key
    // otherwise.
    Json body{{"name", name}, {"password", password}};
    if (email && !email->empty())
        body["email"] = *email;
    auto sending = exchange(*base, std::nullopt, RequestMethod::POST, "/api/setup", std::move(body),
                            setupTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    try {
        // An empty 2xx body passes this test, becomes {} and ends at the check for missing members
        // below.
        if (!reply.ok() || reply.unreadable())
            throw std::runtime_error("no usable answer " + reply.describe());
        const Json answer = reply.object();
        const auto token = optionalText(answer, "admin_token");
        const auto recorderId = optionalText(answer, "recorder_id");
        // A missing token or id ends without a log entry, while an empty one is thrown and logged.
        if (!token || !recorderId)
            co_return std::nullopt;
        if (token->empty() || recorderId->empty())
            throw std::runtime_error("the box answered an empty token or id");
        co_return RecorderProvisionResult{*token, *recorderId};
    } catch (const std::exception &e) {
        detail::recorderLocalApiLogger().warning("provisionRecorder failed", ErrorInfo(e));
        co_return std::nullopt;
    }
}

// None covers a rejected password, an unreachable box and an answer without a usable token alike;
// callers cannot tell them apart.
QCoro::Task<std::optional<std::string>> RecorderLocalApiHttp::login(std::string baseUrl,
                                                                    std::string password)
{
    auto sending = exchange(baseUrl, std::nullopt, RequestMethod::POST, "/api/admin/login",
                            Json{{"password", password}}, adminTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    try {
        if (!reply.ok() || reply.unreadable())
            throw std::runtime_error("no usable answer " + reply.describe());
        auto token = optionalText(reply.object(), "token");
        // An empty token is turned into none, so a returned token has at least one character.
        if (token && token->empty())
            co_return std::nullopt;
        co_return token;
    } catch (const std::exception &e) {
        detail::recorderLocalApiLogger().warning("login failed", ErrorInfo(e));
        co_return std::nullopt;
    }
}

// The first member of the result says that the box asked to slow down, the second holds what the
// relay needs. A default result means that the request failed for another reason.
QCoro::Task<PasswordResetRequestResult>
RecorderLocalApiHttp::requestPasswordReset(std::string baseUrl)
{
    auto sending = exchange(baseUrl, std::nullopt, RequestMethod::POST, "/api/admin/reset-password",
                            std::nullopt, adminTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    // Error answers are dealt with before the JSON is read; what goes on is a 2xx answer or a call
    // for which no client could be made.
    if (reply.httpFailure()) {
        // 429 is HTTP's "Too Many Requests". It gets a result of its own and is not logged as a
        // failure.
        if (reply.status() == 429)
            co_return PasswordResetRequestResult{true, std::nullopt};
        detail::recorderLocalApiLogger().warning("requestPasswordReset HTTP error " +
                                                 reply.describe());
        co_return PasswordResetRequestResult{};
    }
    try {
        if (!reply.ok() || reply.unreadable())
            throw std::runtime_error("no usable answer " + reply.describe());
        const Json answer = reply.object();
        const auto url = optionalText(answer, "relay_url");
        const auto payload = optionalText(answer, "relay_payload");
        const auto signature = optionalText(answer, "relay_signature");
        const auto hint = optionalText(answer, "email_hint");
        // All four members are needed, the email hint too, although `relayPasswordReset` does not
        // send it.
        if (!url || !payload || !signature || !hint)
            throw std::runtime_error("the answer lacks a relay member");
        co_return PasswordResetRequestResult{
            false, PasswordResetRelayResult{*url, *payload, *signature, *hint}};
    } catch (const std::exception &e) {
        detail::recorderLocalApiLogger().warning("requestPasswordReset failed", ErrorInfo(e));
        co_return PasswordResetRequestResult{};
    }
}

bool RecorderLocalApiHttp::relaysTo(const std::string &relayUrl) const
{
    // The box names the relay address; the App carries the request only to the relay it knows,
    // so no box can make it post to any other host.
    const auto origin = relayOriginOf(relayUrl);
    // With no configured origins the loop does not run and every relay address is refused.
    bool allowed = false;
    for (const auto &known : m_options.relayOrigins)
        allowed = allowed || (origin && relayOriginOf(known) == origin);
    return allowed;
}

QCoro::Task<bool> RecorderLocalApiHttp::relayPasswordReset(PasswordResetRelayResult reset)
{
    // Must stay ahead of the exchange, which posts to whatever absolute URL it is given.
    if (!relaysTo(reset.relayUrl)) {
        detail::recorderLocalApiLogger().warning(
            "relayPasswordReset failed",
            ErrorInfo("Validation", "the relay address is not a configured one"));
        co_return false;
    }
    // The last argument marks the URL as absolute, so the base URL stays empty. No bearer token is
    // passed, which keeps the box's token away from the relay.
    auto sending =
        exchange({}, std::nullopt, RequestMethod::POST, reset.relayUrl,
                 Json{{"payload", reset.relayPayload}, {"signature", reset.relaySignature}},
                 relayTimeouts, m_options.timers, true);
    const Reply reply = co_await std::move(sending);
    // Any 2xx counts as accepted; the relay's body is not looked at.
    if (!reply.ok()) {
        detail::recorderLocalApiLogger().warning(
            "relayPasswordReset failed",
            ErrorInfo("HttpError", "the relay refused " + reply.describe()));
        co_return false;
    }
    co_return true;
}

// The result pairs an error code with a success flag. The code is none on success; otherwise it is
// the box's own text or one of "validation", "network_error" and "unknown".
QCoro::Task<AdminPasswordChangeResult>
RecorderLocalApiHttp::changeAdminPassword(std::string token, std::string baseUrl,
                                          std::string currentPassword, std::string newPassword)
{
    // The sign-in trims what is typed, so such a password could never be typed again.
    if (hasBlankEnds(newPassword)) {
        detail::recorderLocalApiLogger().warning(
            "changeAdminPassword failed",
            ErrorInfo("Validation", "the new password is empty or has spaces at its ends"));
        co_return AdminPasswordChangeResult{"validation", false};
    }
    auto sending =
        exchange(baseUrl, token, RequestMethod::POST, "/api/admin/password",
                 Json{{"current_password", currentPassword}, {"new_password", newPassword}},
                 adminTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    // Success rests on the status alone, so a 2xx with an unreadable body still counts as a
    // changed password.
    if (reply.ok())
        co_return AdminPasswordChangeResult{std::nullopt, true};
    if (reply.httpFailure()) {
        const auto &body = reply.answer.body;
        // The box's own code is preferred: a body of {"error": "wrong"} gives "wrong". Time-outs
        // and error answers without such a text both become "network_error".
        if (reply.answer.bodyIsJson && body && body->is_object()) {
            const auto error = body->find("error");
            if (error != body->end() && error->is_string())
                co_return AdminPasswordChangeResult{error->get<std::string>(), false};
        }
        co_return AdminPasswordChangeResult{"network_error", false};
    }
    // Reached when there is neither a response nor an error, as when no client could be made for
    // the base URL.
    detail::recorderLocalApiLogger().warning("changeAdminPassword failed",
                                             ErrorInfo("Refused", reply.describe()));
    co_return AdminPasswordChangeResult{"unknown", false};
}

// A missing or null name or email reads as empty text, so an empty member does not tell whether
// the box sent one.
QCoro::Task<std::optional<AdminInfo>> RecorderLocalApiHttp::fetchAdminInfo(std::string token,
                                                                           std::string baseUrl)
{
    auto sending = exchange(baseUrl, token, RequestMethod::GET, "/api/admin/info", std::nullopt,
                            adminTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    try {
        if (!reply.ok() || reply.unreadable())
            throw std::runtime_error("no usable answer " + reply.describe());
        const Json answer = reply.object();
        AdminInfo info{optionalText(answer, "name").value_or(""),
                       optionalText(answer, "email").value_or("")};
        // These values are not kept. They are read for their type, so a "version" sent as a number
        // fails the whole call.
        for (const char *key : {"node_id", "platform", "version"})
            (void)optionalText(answer, key);
        const auto guest = answer.find("guest_wifi");
        // A "guest_wifi" that is no object is ignored, but a member of the wrong type inside it
        // fails the call.
        if (guest != answer.end() && guest->is_object()) {
            (void)optionalText(*guest, "ssid");
            (void)optionalText(*guest, "key");
        }
        co_return info;
    } catch (const std::exception &e) {
        detail::recorderLocalApiLogger().warning("fetchAdminInfo failed", ErrorInfo(e));
        co_return std::nullopt;
    }
}

// Name and email are both sent on each call, empty texts included, so a caller who changes one
// must pass the current value of the other.
QCoro::Task<bool> RecorderLocalApiHttp::updateAdminConfig(std::string token, std::string baseUrl,
                                                          std::string email, std::string name)
{
    auto sending =
        exchange(baseUrl, token, RequestMethod::PATCH, "/api/admin/config",
                 Json{{"name", name}, {"email", email}}, adminTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    if (!reply.ok()) {
        detail::recorderLocalApiLogger().warning("updateAdminConfig failed",
                                                 ErrorInfo("HttpError", reply.describe()));
        co_return false;
    }
    co_return true;
}

// None means unknown and must not be taken for false, which is a real answer from the box.
QCoro::Task<std::optional<bool>> RecorderLocalApiHttp::fetchUploadEnabled(std::string token,
                                                                          std::string baseUrl)
{
    auto sending = exchange(baseUrl, token, RequestMethod::GET, "/api/admin/settings/upload",
                            std::nullopt, adminTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    try {
        if (!reply.ok() || reply.unreadable())
            throw std::runtime_error("no usable answer " + reply.describe());
        const Json answer = reply.object();
        const auto enabled = answer.find("enabled");
        // Checked by hand and not with `optionalBool`, so a wrong type gives none quietly where
        // the helper would throw and be logged.
        if (enabled == answer.end() || !enabled->is_boolean())
            co_return std::nullopt;
        co_return enabled->get<bool>();
    } catch (const std::exception &e) {
        detail::recorderLocalApiLogger().warning("fetchUploadEnabled failed", ErrorInfo(e));
        co_return std::nullopt;
    }
}

QCoro::Task<bool> RecorderLocalApiHttp::setUploadEnabled(std::string token, std::string baseUrl,
                                                         bool enabled)
{
    auto sending = exchange(baseUrl, token, RequestMethod::PATCH, "/api/admin/settings/upload",
                            Json{{"enabled", enabled}}, adminTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    // True means that the box accepted the change; the new state is not read back from the answer.
    if (!reply.ok()) {
        detail::recorderLocalApiLogger().warning("setUploadEnabled failed",
                                                 ErrorInfo("HttpError", reply.describe()));
        co_return false;
    }
    co_return true;
}

QCoro::Task<RecordingDeleteResult> RecorderLocalApiHttp::deleteRecording(std::string token,
                                                                         std::string baseUrl,
                                                                         std::string recordingId,
                                                                         RecordingDeleteScope scope)
{
    // The id must be encoded as a path segment before it joins the path; if that fails, no request
    // goes out.
    auto segment = encodePathSegment(recordingId, "recording id");
    if (!segment) {
        detail::recorderLocalApiLogger().warning("deleteRecording(" + recordingId + ") failed",
                                                 ErrorInfo(segment.failure()));
        co_return RecordingDeleteFailed{};
    }
    // The scope travels in the body: the box reads no query on this path.
    auto sending =
        exchange(baseUrl, token, RequestMethod::DELETE, "/api/admin/recordings/" + segment.value(),
                 Json{{"scope", scope == RecordingDeleteScope::Local ? "local" : "everywhere"}},
                 deleteTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    // A 2xx whose body is not JSON is not taken as deleted and ends as a failure below. An empty
    // body is fine and leaves `kept` false.
    if (reply.ok() && !reply.unreadable()) {
        const auto &body = reply.answer.body;
        bool kept = false;
        if (body && body->is_object()) {
            const auto flag = body->find("cloud_copy_kept");
            kept = flag != body->end() && flag->is_boolean() && flag->get<bool>();
        }
        co_return RecordingDeleted{kept};
    }
    // A refusal needs both the 409 and a text under "error". 409 with {"error":
    // "recording_active"} gives that code; 409 with a list or an empty body falls through to a
    // plain failure.
    if (reply.httpFailure() && reply.status() == 409 && reply.answer.bodyIsJson &&
        reply.answer.body && reply.answer.body->is_object()) {
        const auto error = reply.answer.body->find("error");
        if (error != reply.answer.body->end() && error->is_string()) {
            const auto code = error->get<std::string>();
            detail::recorderLocalApiLogger().info("deleteRecording(" + recordingId +
                                                  ") refused: " + code);
            co_return RecordingDeleteRefused{code};
        }
    }
    detail::recorderLocalApiLogger().warning("deleteRecording(" + recordingId + ") failed",
                                             ErrorInfo("HttpError", reply.describe()));
    co_return RecordingDeleteFailed{};
}

// The exclusion is asked for by the path alone, without a body, and any 2xx answer counts as done.
QCoro::Task<bool> RecorderLocalApiHttp::excludeRecording(std::string token, std::string baseUrl,
                                                         std::string recordingId)
{
    auto segment = encodePathSegment(recordingId, "recording id");
    if (!segment) {
        detail::recorderLocalApiLogger().warning("excludeRecording(" + recordingId + ") failed",
                                                 ErrorInfo(segment.failure()));
        co_return false;
    }
    auto sending = exchange(baseUrl, token, RequestMethod::POST,
                            "/api/admin/recordings/" + segment.value() + "/exclude", std::nullopt,
                            adminTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    if (!reply.ok()) {
        detail::recorderLocalApiLogger().warning("excludeRecording(" + recordingId + ") failed",
                                                 ErrorInfo("HttpError", reply.describe()));
        co_return false;
    }
    co_return true;
}

QCoro::Task<std::optional<std::string>> RecorderLocalApiHttp::fetchNetworkMode(std::string token,
                                                                               std::string baseUrl)
{
    auto sending = exchange(baseUrl, token, RequestMethod::GET, "/api/admin/network-mode",
                            std::nullopt, adminTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    try {
        if (!reply.ok() || reply.unreadable())
            throw std::runtime_error("no usable answer " + reply.describe());
        // The mode is passed on as the box words it, without a check against known values. An
        // absent or null "mode" is none and is not logged.
        co_return optionalText(reply.object(), "mode");
    } catch (const std::exception &e) {
        detail::recorderLocalApiLogger().warning("fetchNetworkMode failed", ErrorInfo(e));
        co_return std::nullopt;
    }
}

QCoro::Task<std::optional<RecorderAutoUpdateSettings>>
RecorderLocalApiHttp::fetchAutoUpdate(std::string token, std::string baseUrl)
{
    auto sending = exchange(baseUrl, token, RequestMethod::GET, "/api/admin/settings/auto-update",
                            std::nullopt, adminTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    // Has to come before the general check, which would log a box without this endpoint as a
    // failure.
    if (reply.httpFailure() && reply.status() == 404) {
        detail::recorderLocalApiLogger().info("fetchAutoUpdate: box has no auto-update endpoint");
        co_return std::nullopt;
    }
    // The body must be present because it is dereferenced below. Whether it has the right shape is
    // left to the parser, whose none is not logged.
    if (!reply.ok() || reply.unreadable() || !reply.answer.body) {
        detail::recorderLocalApiLogger().warning("fetchAutoUpdate failed",
                                                 ErrorInfo("HttpError", reply.describe()));
        co_return std::nullopt;
    }
    co_return parseRecorderAutoUpdateSettings(*reply.answer.body);
}

// Returns the settings from the box's answer, not the flag that was sent, so the caller sees what
// the box reports after the change.
QCoro::Task<std::optional<RecorderAutoUpdateSettings>>
RecorderLocalApiHttp::setAutoUpdateEnabled(std::string token, std::string baseUrl, bool enabled)
{
    auto sending = exchange(baseUrl, token, RequestMethod::PATCH, "/api/admin/settings/auto-update",
                            Json{{"enabled", enabled}}, adminTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    if (!reply.ok() || reply.unreadable() || !reply.answer.body) {
        detail::recorderLocalApiLogger().warning("setAutoUpdateEnabled failed",
                                                 ErrorInfo("HttpError", reply.describe()));
        co_return std::nullopt;
    }
    co_return parseRecorderAutoUpdateSettings(*reply.answer.body);
}

// `started` says that the box accepted the request; it says nothing about how the update ends.
QCoro::Task<RecorderUpdateStartOutcome> RecorderLocalApiHttp::startUpdate(std::string token,
                                                                          std::string baseUrl)
{
    auto sending = exchange(baseUrl, token, RequestMethod::POST, "/api/admin/update/start",
                            std::nullopt, adminTimeouts, m_options.timers);
    const Reply reply = co_await std::move(sending);
    if (reply.ok())
        co_return RecorderUpdateStartOutcome::started;
    // Any 409 on this path counts as an update already under way; the body is not consulted.
    if (reply.httpFailure() && reply.status() == 409)
        co_return RecorderUpdateStartOutcome::alreadyRunning;
    detail::recorderLocalApiLogger().warning("startUpdate failed",
                                             ErrorInfo("HttpError", reply.describe()));
    co_return RecorderUpdateStartOutcome::failed;
}

} // namespace zavro
