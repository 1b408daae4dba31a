/*
 * Obtains what a push channel needs to subscribe for one socket. A public channel gets an empty
 * answer at once; otherwise the token is awaited, then a form post is sent and its JSON object
 * handed back. Each way out is one of three grants: an answer, a refusal the caller announces, or
 * neither, which tells the caller to stop quietly. The HTTP client is built once from the
 * endpoint's origin.
 */
#include "data/services/push/push_channel_authorizer.h"

#include "core/json/bounded_json.h"
#include "core/result/failure.h"
#include "crdt/json/json_read.h"
#include "data/services/remote/http_client.h"

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <exception>
#include <utility>

namespace zavro {

namespace {

// The origin of an absolute URL ("https://host:port"), which the HTTP client takes as its base so
// that the bearer token goes to the authorisation endpoint and nowhere else.
std::string baseOriginOf(const std::string &url)
{
    const QUrl parsed(QString::fromStdString(url));
    QUrl origin;
    // Copies only scheme, host and port, which leaves out path, query and user info. QUrl gives
    // port -1 when none is named, and setting -1 leaves the port out again.
    origin.setScheme(parsed.scheme());
    origin.setHost(parsed.host());
    origin.setPort(parsed.port());
    return origin.toString().toStdString();
}

// The encoding keeps separators inside a value from splitting the form: "a+b" goes out as "a%2Bb",
// where a bare plus would be read as a space.
QByteArray percentEncodedField(const char *name, const std::string &value)
{
    return QByteArray(name) + '=' + QByteArray::fromStdString(value).toPercentEncoding();
}

PushChannelGrant refusedGrant(std::optional<int> status = std::nullopt)
{
    PushChannelGrant grant;
    grant.refused = true;
    grant.status = status;
    return grant;
}

} // namespace

PushChannelAuthorizer::PushChannelAuthorizer(
    std::string authEndpoint, std::string channelName,
    std::function<QCoro::Task<std::string>()> tokenProvider, bool publicChannel)
    : m_authEndpoint(std::move(authEndpoint)), m_channelName(std::move(channelName)),
      m_tokenProvider(std::move(tokenProvider)), m_publicChannel(publicChannel)
{
    HttpClientOptions options;
    options.baseUrl = baseOriginOf(m_authEndpoint);
    // An endpoint the client cannot be built for leaves m_http null; authorize then reports it as
    // a refusal, so the constructor itself goes through.
    if (auto client = HttpClient::create(std::move(options))) {
        m_http = std::move(*client);
    }
}

PushChannelAuthorizer::~PushChannelAuthorizer() = default;

QCoro::Task<PushChannelGrant> PushChannelAuthorizer::authorize(std::string socketId,
                                                               std::function<bool()> gone)
{
    if (m_publicChannel) {
        PushChannelGrant open;
        open.answer = emptyObject();
        co_return open;
    }
    std::string token;
    try {
        if (m_tokenProvider)
            token = co_await m_tokenProvider();
    } catch (...) {
        m_log.warning("reverb authorizer failed", ErrorInfo::of(std::current_exception()));
        co_return refusedGrant();
    }
    // The channel may have finished while the token was awaited. The empty grant makes the caller
    // end without announcing a failure.
    if (gone())
        co_return PushChannelGrant{};
    // Tested before m_http, so a missing token is named as the cause even when the endpoint is
    // unusable too. An unset token provider also ends here.
    if (token.empty()) {
        m_log.warning("reverb authorizer skipped: no JWT available (channel=" + m_channelName +
                      ")");
        co_return PushChannelGrant{};
    }
    if (!m_http) {
        m_log.warning("reverb authorizer failed",
                      ErrorInfo("Validation", "authorisation endpoint is not a valid URL"));
        co_return refusedGrant();
    }
    HttpRequest request;
    request.method = HttpMethod::Post;
    request.url = m_authEndpoint;
    request.headers = {{"Authorization", "Bearer " + token},
                       {"Accept", "application/json"},
                       {"Content-Type", "application/x-www-form-urlencoded"}};
    request.body = percentEncodedField("socket_id", socketId) + '&' +
                   percentEncodedField("channel_name", m_channelName);
    auto outcome = co_await m_http->send(std::move(request));
    if (gone())
        co_return PushChannelGrant{};
    if (const auto *error = std::get_if<HttpError>(&outcome)) {
        const std::optional<int> status =
            error->response ? std::optional<int>(error->response->status) : std::nullopt;
        // An empty optional equals neither number, so the status is dereferenced only when there
        // is one. These two answers are logged as information, other failures as warnings.
        if (status == 403 || status == 404) {
            m_log.info("reverb authorizer refused " + m_channelName + " (" +
                       std::to_string(*status) + ")");
        } else {
            m_log.warning("reverb authorizer failed", ErrorInfo("HttpError", error->toString()));
        }
        co_return refusedGrant(status);
    }
    const auto &response = std::get<HttpResponse>(outcome);
    auto parsed = BoundedJson::parse(response.body.toStdString());
    if (!parsed || !parsed->is_object()) {
        m_log.warning("reverb authorizer failed",
                      ErrorInfo("Decoding", "the authorisation answer is not a JSON object"));
        co_return refusedGrant();
    }
    PushChannelGrant granted;
    granted.answer = std::move(*parsed);
    co_return granted;
}

} // namespace zavro
