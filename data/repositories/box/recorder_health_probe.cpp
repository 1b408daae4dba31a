/*
 * Asks one address for its health over HTTP and turns the JSON body into a `RecorderHealth`.
 * `probe` starts a GET, lets the reply's signals and a timer write into shared flags, and sleeps
 * until one of them completes the shared signal. It then reads the flags in a fixed order
 * (time-out, size limit, missing status, status other than 200, transfer error) and hands only a
 * complete body with status 200 to `parseRecorderHealth`. The parser's helpers report a wrong type
 * by throwing, and the parser turns that into a failure before it returns.
 */
#include "data/repositories/box/recorder_health_probe.h"

#include "core/async/shared_outcome.h"
#include "core/async/timer_source.h"
#include "core/json/bounded_json.h"
#include "core/json/json_members.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/box/numeric_url.h"
#include "domain/features/box/recorder_id.h"

#include <nlohmann/json.hpp>

#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QUrl>

namespace zavro {

using nlohmann::ordered_json;

namespace {

using Signal = SharedOutcome<bool>;

// Thrown by the helpers below and caught in `parseRecorderHealth`. It does not derive from
// `std::exception`, so a handler for that type would miss it; call the helpers only inside that
// try block.
struct ParseError
{
    std::string message;
};

// The first name wins whenever it is present, even with a wrong type: {"recorderId": 5, "node_id":
// "a"} ends in an error rather than in "a".
const ordered_json *firstOf(const ordered_json &object, const char *key, const char *fallback)
{
    const auto *value = jsonMember(object, key);
    return value ? value : jsonMember(object, fallback);
}

// A missing member reads as the empty text, while a present one of another type throws. `key` only
// serves the message, so a bad "node_id" is reported under "recorderId".
std::string textOf(const ordered_json *value, const char *key)
{
    if (!value)
        return {};
    if (!value->is_string())
        throw ParseError{std::string{key} + " is not a text"};
    return value->get<std::string>();
}

// The fallback stands for a missing member only; a text such as "true" throws.
bool boolean(const ordered_json *value, const char *key, bool fallback)
{
    if (!value)
        return fallback;
    if (!value->is_boolean())
        throw ParseError{std::string{key} + " is not a boolean"};
    return value->get<bool>();
}

} // namespace

// The id is judged before the other members, so an answer without a valid id gives nothing even
// if, say, its "entities" is malformed. An id that is not a text is a failure instead.
Result<std::optional<RecorderHealth>> parseRecorderHealth(const QByteArray &body,
                                                          const std::string &baseUrl,
                                                          std::optional<std::string> directUrl)
{
    JsonLimits limits;
    limits.maxBytes = maxHealthBodyBytes;
    limits.maxDepth = 16;
    // The view borrows the bytes of `body`, which the caller keeps alive during this call. Size
    // and depth limits apply before any member is looked at.
    auto parsed = BoundedJson::parse(std::string_view(body.constData(), body.size()), limits);
    if (!parsed)
        return parsed.failure();
    const auto &json = parsed.value();
    if (!json.is_object())
        return Failure::decoding("health answer is not an object");
    try {
        RecorderHealth health;
        health.recorderId = textOf(firstOf(json, "recorderId", "node_id"), "recorderId");
        if (!isValidRecorderId(health.recorderId))
            return std::optional<RecorderHealth>{};
        health.recorderBaseUrl = baseUrl;
        const auto *mode = jsonMember(json, "mode");
        // A missing mode is passed on as no value, which keeps it apart from a mode sent as an
        // empty text.
        health.mode =
            recorderModeFromWire(mode ? std::optional(textOf(mode, "mode")) : std::nullopt);
        // A box that does not say is taken to need setup.
        health.needsSetup = boolean(firstOf(json, "needsSetup", "needs_setup"), "needsSetup", true);
        health.version = textOf(firstOf(json, "softwareVersion", "version"), "version");
        health.name = textOf(jsonMember(json, "name"), "name");
        if (const auto *entities = jsonMember(json, "entities")) {
            if (!entities->is_array())
                throw ParseError{"entities is not a list"};
            for (const auto &entity : *entities) {
                if (!entity.is_object())
                    throw ParseError{"an entity is not an object"};
                // Missing texts stay empty and the entity is still added; a single entity of the
                // wrong shape fails the whole answer.
                RecorderEntityInfo info;
                info.id = textOf(jsonMember(entity, "id"), "id");
                info.name = textOf(jsonMember(entity, "name"), "name");
                if (const auto *shortName = jsonMember(entity, "short_name"))
                    info.shortName = textOf(shortName, "short_name");
                health.entities.push_back(std::move(info));
            }
        }
        if (const auto *orgs = jsonMember(json, "authorized_org_ids")) {
            if (!orgs->is_array())
                throw ParseError{"authorized_org_ids is not a list"};
            // Unlike entities, unusable entries are skipped here: ["a", 3, ""] yields just "a".
            for (const auto &org : *orgs)
                if (org.is_string() && !org.get_ref<const std::string &>().empty())
                    health.authorizedOrgIds.push_back(org.get<std::string>());
        }
        // A "storage" that is not an object is ignored, but an "is_paired" inside it that is not a
        // boolean still fails the answer.
        if (const auto *storage = jsonMember(json, "storage"); storage && storage->is_object())
            health.isPaired = boolean(jsonMember(*storage, "is_paired"), "is_paired", false);
        if (const auto *protocol = jsonMember(json, "protocol_version");
            protocol && protocol->is_number_integer()) {
            const auto value = protocol->get<std::int64_t>();
            // Checked before the narrowing cast: with a 32-bit int, 3000000000 is out of range and
            // leaves the field as it was instead of becoming a negative number.
            if (value >= std::numeric_limits<int>::min() &&
                value <= std::numeric_limits<int>::max())
                health.protocolVersion = static_cast<int>(value);
        }
        health.directUrl = std::move(directUrl);
        return std::optional<RecorderHealth>{std::move(health)};
    } catch (const ParseError &e) {
        return Failure::decoding(e.message);
    }
}

RecorderHealthProbe::RecorderHealthProbe(std::shared_ptr<TimerSource> timers)
    : m_timers(std::move(timers))
{}

// Both arguments are taken by value because the coroutine still uses them after it has been
// suspended. A health, an error, or neither can come back: a status other than 200 and a body
// without a valid id both leave `error` unset.
QCoro::Task<HealthProbeOutcome> RecorderHealthProbe::probe(std::string baseUrl,
                                                           std::chrono::milliseconds timeout)
{
    HealthProbeOutcome outcome;
    outcome.stage = "connect";
    // The path is simply appended, so `baseUrl` should come without a trailing slash.
    const QUrl url(QString::fromStdString(baseUrl + "/api/health"));
    if (!url.isValid() ||
        (url.scheme() != QLatin1String("http") && url.scheme() != QLatin1String("https"))) {
        outcome.error = "not an http URL";
        co_return outcome;
    }
    // A network manager of its own: no connection, cookie or cached credential outlives the probe.
    QNetworkAccessManager network;
    network.setCookieJar(nullptr);
    // A redirect then shows up as its own 3xx status, which the check for 200 below turns down.
    network.setRedirectPolicy(QNetworkRequest::ManualRedirectPolicy);
    QNetworkRequest request(url);
    request.setAttribute(QNetworkRequest::RedirectPolicyAttribute,
                         QNetworkRequest::ManualRedirectPolicy);
    request.setAttribute(QNetworkRequest::CookieLoadControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::CookieSaveControlAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::AuthenticationReuseAttribute, QNetworkRequest::Manual);
    request.setAttribute(QNetworkRequest::Http2AllowedAttribute, false);
    // Bypasses any cache, so the answer tells how the address behaves now.
    request.setAttribute(QNetworkRequest::CacheLoadControlAttribute,
                         QNetworkRequest::AlwaysNetwork);
    // Declared after `network`, so the reply is destroyed first, before the manager it came from.
    std::unique_ptr<QNetworkReply> reply(network.get(request));

    // This state is shared with the callbacks through `shared_ptr`. The awaited bool is not looked
    // at; the flags tell why the wait ended.
    auto done = std::make_shared<Signal>();
    auto timedOut = std::make_shared<bool>(false);
    auto overLimit = std::make_shared<bool>(false);
    auto body = std::make_shared<QByteArray>();
    auto headArrived = std::make_shared<bool>(false);
    auto stage = std::make_shared<std::string>("connect");
    auto timer = m_timers->createTimer([done, timedOut] {
        *timedOut = true;
        done->complete(false);
    });
    // One timer covers connecting, headers and body together; it is not restarted when data
    // arrives.
    timer->start(timeout);
    QNetworkReply *raw = reply.get();
    QObject::connect(raw, &QNetworkReply::requestSent, raw, [stage] {
        // Only moves forward from "connect", so a late signal cannot set "body" back to "headers".
        if (*stage == "connect")
            *stage = "headers";
    });
    QObject::connect(
        raw, &QNetworkReply::metaDataChanged, raw, [raw, stage, headArrived, done, overLimit] {
            *headArrived = true;
            *stage = "body";
            const auto status = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute).toInt();
            // The status alone decides here, so the wait ends without the rest of the body.
            if (status != 200) {
                done->complete(true);
                return;
            }
            // An oversized answer that declares its length is dropped before its body is read.
            // Without the header the value is invalid, and the count in the read handler is the
            // limit.
            const auto declared = raw->header(QNetworkRequest::ContentLengthHeader);
            if (declared.isValid() && declared.toLongLong() > qint64(maxHealthBodyBytes)) {
                *overLimit = true;
                done->complete(false);
            }
        });
    QObject::connect(raw, &QNetworkReply::readyRead, raw, [raw, body, done, overLimit] {
        while (raw->bytesAvailable() > 0 && !*overLimit) {
            // Asks for one byte more than fits, to tell a full body from one that is too long.
            // With 65000 bytes held, `room` is 536 and up to 537 are read; the 537th brings the
            // size to 65537, over the limit.
            const auto room = qint64(maxHealthBodyBytes) - body->size();
            const auto chunk = raw->read(std::min<qint64>(raw->bytesAvailable(), room + 1));
            body->append(chunk);
            if (body->size() > qint64(maxHealthBodyBytes)) {
                *overLimit = true;
                done->complete(false);
            }
        }
    });
    QObject::connect(raw, &QNetworkReply::finished, raw, [done] { done->complete(true); });
    // The signals are connected before this point and arrive through the event loop, so none is
    // missed between the request and the wait.
    co_await Signal::wait(done);
    timer->stop();
    outcome.stage = *stage;

    // Disconnects first, because `abort` can emit `finished` and would run the handlers above
    // again.
    const auto finish = [&] {
        raw->disconnect();
        raw->abort();
    };
    // Checked first, so a time-out is reported as such whatever had arrived by then.
    if (*timedOut) {
        outcome.error = "health probe timed out after " + std::to_string(timeout.count()) + " ms";
        finish();
        co_return outcome;
    }
    if (*overLimit) {
        outcome.stage = "body";
        outcome.error = "health response body exceeds limit";
        finish();
        co_return outcome;
    }
    const auto statusAttribute = raw->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    // No status means that no response head came; the stage stays at the step reached unless the
    // host name could not be resolved.
    if (!statusAttribute.isValid()) {
        if (raw->error() == QNetworkReply::HostNotFoundError)
            outcome.stage = "dns";
        outcome.error = ZavroLogger::redact(raw->errorString().toStdString());
        finish();
        co_return outcome;
    }
    // A refusal, not an error: a 404 ends with stage "body", because the head had arrived, and
    // with no error text.
    if (statusAttribute.toInt() != 200) {
        finish();
        co_return outcome;
    }
    // The remaining bytes of a finished reply.
    body->append(raw->readAll());
    // `readAll` takes no limit, so the size is checked once more.
    if (body->size() > qint64(maxHealthBodyBytes)) {
        outcome.stage = "body";
        outcome.error = "health response body exceeds limit";
        finish();
        co_return outcome;
    }
    // A transfer that broke off after a 200 ends here, so a partial body is not parsed.
    if (raw->error() != QNetworkReply::NoError) {
        outcome.error = ZavroLogger::redact(raw->errorString().toStdString());
        finish();
        co_return outcome;
    }
    finish();
    outcome.stage = "parse";
    // Qt's reply gives no peer address, so the direct URL is the numeric form of what was probed.
    auto parsed = parseRecorderHealth(*body, baseUrl, numericUrl(baseUrl));
    if (!parsed) {
        outcome.error = parsed.failure().message().value_or("health answer does not parse");
        co_return outcome;
    }
    // May be empty although parsing succeeded, when the answer held no valid recorder id.
    outcome.health = std::move(parsed.value());
    co_return outcome;
}

} // namespace zavro
