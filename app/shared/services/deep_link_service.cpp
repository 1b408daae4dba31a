/*
 * Receives links opened with the App and routes them by host and path to one of two callbacks, one
 * for invitations and one for landing pages. The link the App was launched with is processed to
 * its end first; after that, each link from the source's stream runs as its own task. A short code
 * is looked up over HTTP, and its answer is passed on only if it is itself a landing link.
 * Coroutines copy the shared alive flag before suspending and check it before touching members
 * again, since the service may be destroyed while they wait. Links pass through redactUri before
 * they are logged.
 */
#include "app/shared/services/deep_link_service.h"

#include "core/config/app_config.h"
#include "core/json/bounded_json.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/transport_failure.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QUrlQuery>

#include <exception>
#include <utility>

namespace zavro {

namespace {

// Matches the whole path and captures the token, which has 6 to 128 letters or digits. The pattern
// is a function-local static, as are the others here, so it is built once on first use.
const QRegularExpression &invitationPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^/inv/([A-Za-z0-9]{6,128})$"));
    return pattern;
}
// Exactly eight letters or digits after the slash: "/a1B2c3D4" matches, while a shorter code or a
// second path segment does not.
const QRegularExpression &shortCodePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^/[A-Za-z0-9]{8}$"));
    return pattern;
}
// Used only for masking, and wider than the patterns that route links: it also takes "_" and "-"
// and has no upper length, so a token that is rejected for routing is still hidden in the log.
// Group 1 is the prefix that stays visible.
const QRegularExpression &tokenPathPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^(/(?:claim|inv)/)[A-Za-z0-9_-]{6,}$"));
    return pattern;
}

constexpr const char *redacted = "[REDACTED]";
constexpr const char *inboxCodeKey = "_inboxCode";

// Reduces a configured base URL to its host, the only part that incoming links are compared with.
std::string hostOf(const std::string &url)
{
    return QUrl(QString::fromStdString(url)).host().toStdString();
}

/// The first six characters and an ellipsis, so a log shows which token without carrying it.
std::string shortened(const QString &token)
{
    if (token.size() <= 6)
        return token.toStdString();
    return token.left(6).toStdString() + "\u2026";
}

bool isRedactedKey(const QString &key)
{
    // The inbox code is the short code itself, so it is masked in a query just as it is in a path.
    return key == QLatin1String("share") || key == QLatin1String("token") ||
           key == QLatin1String(inboxCodeKey);
}

// Asks the host the link came from, so a staging link is resolved by the staging service. The code
// "a1B2c3D4" gives the path "/api/links/a1B2c3D4".
QUrl defaultEndpoint(const QUrl &link, const std::string &code)
{
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(link.host());
    url.setPath(QStringLiteral("/api/links/") + QString::fromStdString(code));
    return url;
}

} // namespace

const QRegularExpression &claimLinkPathPattern()
{
    static const QRegularExpression pattern(QStringLiteral("^/claim/([A-Za-z0-9]{32,128})$"));
    return pattern;
}

// Turns a command-line argument into a link that process can route, or none if it is not a valid
// URL with a host. The App's own scheme is rewritten to https, so both forms of a link pass the
// same checks afterwards.
std::optional<QUrl> appLinkFromArgument(const QString &argument)
{
    QUrl link(argument, QUrl::StrictMode);
    if (!link.isValid() || link.host().isEmpty())
        return std::nullopt;
    if (link.scheme() == QLatin1String(appLinkScheme)) {
        link.setScheme(QStringLiteral("https"));
        return link;
    }
    if (link.scheme() == QLatin1String("https"))
        return link;
    return std::nullopt;
}

// Each list holds the production host first and the staging host second, and links to either are
// accepted.
DeepLinkHosts DeepLinkHosts::from(const AppConfig &config)
{
    return DeepLinkHosts{{hostOf(config.shortLinkBaseUrl), hostOf(config.shortLinkStagingBaseUrl)},
                         {hostOf(config.landingBaseUrl), hostOf(config.landingStagingBaseUrl)}};
}

DeepLinkService::DeepLinkService(std::shared_ptr<AppLinkSource> source, DeepLinkHosts hosts,
                                 std::shared_ptr<HttpClient> http, ResolveEndpoint endpoint)
    : m_source(std::move(source)), m_hosts(std::move(hosts)), m_http(std::move(http)),
      m_endpoint(endpoint ? std::move(endpoint) : ResolveEndpoint(defaultEndpoint))
{}

DeepLinkService::~DeepLinkService()
{
    *m_alive = false;
}

QCoro::Task<> DeepLinkService::start(OnInvitation onInvitation, OnShareLanding onShareLanding)
{
    // The copy lives in the coroutine frame; reading m_alive after a suspension would already
    // touch a destroyed object.
    const auto alive = m_alive;
    m_onInvitation = std::move(onInvitation);
    m_onShareLanding = std::move(onShareLanding);
    auto asking = m_source->initialLink();
    const auto initial = co_await std::move(asking);
    if (!*alive)
        co_return;
    m_logger.info("start: getInitialLink \u2192 " + (initial ? redactUri(*initial) : "<none>"));
    if (initial) {
        co_await process(*initial);
        if (!*alive)
            co_return;
    }
    // Subscribed only after the launch link is done, so its callback comes before those of
    // streamed links.
    m_links = m_source->links().listen([this](const QUrl &link) {
        m_logger.info("uriLinkStream emitted: " + redactUri(link));
        // Links are not queued behind each other: one that needs no lookup can finish before an
        // earlier short code.
        m_tasks.start(process(link));
    });
}

void DeepLinkService::dispose()
{
    // Cancelled first, so no new link starts a task once the group is closed.
    m_links.cancel();
    m_tasks.close();
}

bool DeepLinkService::isShortLinkHost(const QUrl &link) const
{
    const auto host = link.host().toStdString();
    return std::find(m_hosts.shortLink.begin(), m_hosts.shortLink.end(), host) !=
           m_hosts.shortLink.end();
}

bool DeepLinkService::isLandingHost(const QUrl &link) const
{
    const auto host = link.host().toStdString();
    return std::find(m_hosts.landing.begin(), m_hosts.landing.end(), host) != m_hosts.landing.end();
}

// The test an answer of the short-link service must pass: https, a configured landing host, and a
// share or a claim path.
bool DeepLinkService::isLandingLink(const QUrl &link) const
{
    if (link.scheme() != QLatin1String("https") || !isLandingHost(link))
        return false;
    const auto path = link.path();
    return path.startsWith(QLatin1String("/share/")) ||
           claimLinkPathPattern().match(path).hasMatch();
}

// Takes the link by value, because a reference could dangle once the coroutine suspends for a
// lookup. Each recognized form returns at its own branch; whatever falls through them is logged
// and dropped.
QCoro::Task<> DeepLinkService::process(QUrl link)
{
    const auto alive = m_alive;
    m_logger.debug("incoming deep link: " + redactUri(link));
    const auto path = link.path();
    if (isShortLinkHost(link)) {
        if (const auto invitation = invitationPattern().match(path); invitation.hasMatch()) {
            const auto token = invitation.captured(1);
            m_logger.info("invitation deep-link: token=" + shortened(token));
            if (m_onInvitation)
                m_onInvitation(token.toStdString());
            co_return;
        }
        if (shortCodePattern().match(path).hasMatch()) {
            auto resolving = resolveShareLink(link);
            const auto resolved = co_await std::move(resolving);
            // The flag is checked first, since the callback is a member too.
            if (*alive && resolved && m_onShareLanding)
                m_onShareLanding(*resolved);
            co_return;
        }
    }
    if (isLandingHost(link)) {
        if (path.startsWith(QLatin1String("/share/"))) {
            if (m_onShareLanding)
                m_onShareLanding(link);
            co_return;
        }
        if (const auto claim = claimLinkPathPattern().match(path); claim.hasMatch()) {
            m_logger.info("claim long deep-link: token=" + shortened(claim.captured(1)));
            if (m_onShareLanding)
                m_onShareLanding(link);
            co_return;
        }
    }
    m_logger.warning("ignoring unrecognized deep link host/path: " + redactUri(link));
}

// Looks up the landing link behind a short code, or gives none on a transport error, an unreadable
// body or an answer that is not a landing link. Failures are logged here, so the caller only has
// to test the result.
QCoro::Task<std::optional<QUrl>> DeepLinkService::resolveShareLink(QUrl link)
{
    const auto alive = m_alive;
    const auto path = link.path();
    if (isShortLinkHost(link) && shortCodePattern().match(path).hasMatch()) {
        // Drops the leading slash: "/a1B2c3D4" gives the code "a1B2c3D4", which the log shows as
        // its first two characters and an ellipsis.
        const std::string code = path.mid(1).toStdString();
        // The code is a bearer of the landing link behind it: logs show it masked.
        const std::string masked = code.substr(0, 2) + "\u2026";
        HttpRequest request;
        request.method = HttpMethod::Get;
        request.url = m_endpoint(link, code).toString().toStdString();
        request.headers = {{"accept", "application/json"}};
        request.timeouts.receive = resolveTimeout;
        request.timeouts.connect = resolveTimeout;
        // Keeps the client alive until the answer arrives, even if the service is destroyed
        // meanwhile.
        const auto http = m_http;
        std::optional<HttpOutcome> outcome;
        try {
            auto sending = http->send(std::move(request));
            outcome = co_await std::move(sending);
        } catch (const std::exception &e) {
            if (*alive)
                m_logger.error("failed to resolve short code " + masked, ErrorInfo(e));
            co_return std::nullopt;
        }
        // Everything below logs through a member, so a destroyed service ends here.
        if (!*alive)
            co_return std::nullopt;
        if (const auto *error = std::get_if<HttpError>(&*outcome)) {
            m_logger.failure("failed to resolve short code " + masked,
                             isExpectedTransportFailure(*error),
                             ErrorInfo("HttpError", error->toString()));
            co_return std::nullopt;
        }
        // Refers into outcome, which stays in the coroutine frame, so the view of the body passed
        // to the parser remains valid.
        const auto &response = std::get<HttpResponse>(*outcome);
        const auto body = BoundedJson::parseAs(
            "short link answer", std::string_view(response.body.constData(), response.body.size()));
        if (!body) {
            m_logger.warning("short code " + masked +
                             " not resolved: " + body.failure().messageOrKind());
            co_return std::nullopt;
        }
        // A body that is not an object, a missing key and a value that is not a string all leave
        // this empty and end in the same warning.
        std::string longUrl;
        if (const auto it = body->find("long_url");
            body->is_object() && it != body->end() && it->is_string())
            longUrl = it->get<std::string>();
        if (longUrl.empty()) {
            m_logger.warning("short code " + masked + " has empty long_url");
            co_return std::nullopt;
        }
        QUrl resolved(QString::fromStdString(longUrl), QUrl::StrictMode);
        // The short-link service is a peer: what it answers is opened only when it is a landing
        // link the App would open directly, never another site or scheme.
        if (!resolved.isValid() || !isLandingLink(resolved)) {
            m_logger.warning(
                "short code " + masked +
                " resolves to a link that is not a landing link: " + redactUri(resolved));
            co_return std::nullopt;
        }
        QUrlQuery query(resolved);
        // Any inbox code already in the answer is removed first, so the link carries exactly one:
        // "?_inboxCode=old" becomes "?_inboxCode=a1B2c3D4".
        query.removeAllQueryItems(QLatin1String(inboxCodeKey));
        query.addQueryItem(QLatin1String(inboxCodeKey), QString::fromStdString(code));
        resolved.setQuery(query);
        co_return resolved;
    }
    // A share link needs no lookup and comes back unchanged.
    if (isLandingHost(link) && path.startsWith(QLatin1String("/share/")))
        co_return link;
    co_return std::nullopt;
}

// Rebuilds the link for the log from scheme, host, path and query; port, user info and fragment
// are left out. "/inv/abc123" becomes "/inv/[REDACTED]", and "?token=x&lang=en" becomes
// "?token=[REDACTED]&lang=en".
std::string DeepLinkService::redactUri(const QUrl &link)
{
    std::string out = link.scheme().toStdString() + "://" + link.host().toStdString();
    const auto path = link.path();
    if (const auto token = tokenPathPattern().match(path); token.hasMatch())
        out += token.captured(1).toStdString() + redacted;
    else if (shortCodePattern().match(path).hasMatch())
        out += std::string("/") + redacted; // a short code opens its landing link for anyone
    else
        out += path.toStdString();
    const QUrlQuery query(link);
    // Values are decoded for reading, so the result is log text and not a URL to parse again.
    const auto items = query.queryItems(QUrl::FullyDecoded);
    for (std::size_t i = 0; i < static_cast<std::size_t>(items.size()); ++i) {
        const auto &[key, value] = items[static_cast<qsizetype>(i)];
        out += i == 0 ? "?" : "&";
        out += key.toStdString() + "=" + (isRedactedKey(key) ? redacted : value.toStdString());
    }
    return out;
}

} // namespace zavro
