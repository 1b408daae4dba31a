#pragma once

#include "core/async/task_set.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>
#include <QRegularExpression>
#include <QUrl>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

class HttpClient;
struct AppConfig;

/// The host platform's intake of links that open the App: the link it was started with, then
/// every link handed to it while it runs.
class AppLinkSource
{
public:
    virtual ~AppLinkSource() = default;
    virtual QCoro::Task<std::optional<QUrl>> initialLink() = 0;
    /// No replay.
    virtual Stream<QUrl> links() = 0;
};

/// The scheme the desktop registers for links that open the App.
inline constexpr const char *appLinkScheme = "zavro";

/// The path of a roster claim landing link, "/claim/<token>", with the token as its first
/// capture.
const QRegularExpression &claimLinkPathPattern();

/// The link a start of the App carries on its command line: "zavro://<host>/<path>?<query>"
/// stands for the https link of that host, path and query; an https link is taken as it is;
/// anything else is none.
std::optional<QUrl> appLinkFromArgument(const QString &argument);

/// The hosts a link must name to be ours, each compared for equality.
struct DeepLinkHosts
{
    /// The short-link service, production and staging.
    std::vector<std::string> shortLink;
    /// The landing site, production and staging.
    std::vector<std::string> landing;

    /// The configured base URLs' hosts and their staging variants ("staging-" before the host).
    static DeepLinkHosts from(const AppConfig &config);
};

/// Sorts each incoming link into an invitation, a share or claim landing link or a short link
/// (resolved at its service into the landing link it stands for) and hands it to the App's link
/// follower. Every link it logs is redacted first: invitation, claim and share links carry bearer
/// tokens. Main thread only; owned by the App's link follower between its start and disposal.
class DeepLinkService
{
public:
    using OnInvitation = std::function<void(std::string token)>;
    using OnShareLanding = std::function<void(QUrl link)>;
    /// Where a short link's code is resolved: "https://<link host>/api/links/<code>" unless a
    /// test points it at its fake.
    using ResolveEndpoint = std::function<QUrl(const QUrl &link, const std::string &code)>;

    static constexpr auto resolveTimeout = std::chrono::seconds{5};

    DeepLinkService(std::shared_ptr<AppLinkSource> source, DeepLinkHosts hosts,
                    std::shared_ptr<HttpClient> http, ResolveEndpoint endpoint = {});
    ~DeepLinkService();

    /// Handles the initial link, then follows the link stream until `dispose`.
    QCoro::Task<> start(OnInvitation onInvitation, OnShareLanding onShareLanding);
    /// The landing link a short link or a landing share link stands for; none for anything else,
    /// and none when the short link cannot be resolved (logged, never thrown).
    QCoro::Task<std::optional<QUrl>> resolveShareLink(QUrl link);
    void dispose();

    /// The loggable form: scheme, host, path and query; a token path keeps its prefix, the values
    /// of "share", "token" and "_inboxCode" and a short code path are replaced; port, user and
    /// fragment left out.
    static std::string redactUri(const QUrl &link);

private:
    QCoro::Task<> process(QUrl link);
    bool isShortLinkHost(const QUrl &link) const;
    bool isLandingHost(const QUrl &link) const;
    /// A landing link as the App opens it: https on a landing host, a share or long claim path.
    bool isLandingLink(const QUrl &link) const;

    std::shared_ptr<AppLinkSource> m_source;
    DeepLinkHosts m_hosts;
    std::shared_ptr<HttpClient> m_http;
    ResolveEndpoint m_endpoint;
    OnInvitation m_onInvitation;
    OnShareLanding m_onShareLanding;
    Subscription m_links;
    ZavroLogger m_logger{"DeepLinkService"};
    std::shared_ptr<bool> m_alive = std::make_shared<bool>(true);
    TaskSet m_tasks;
};

} // namespace zavro
