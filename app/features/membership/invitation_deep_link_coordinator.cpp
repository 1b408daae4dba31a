#include "app/features/membership/invitation_deep_link_coordinator.h"

#include "app/features/login/account_sheet_opener.h"
#include "app/shared/l10n/app_localizations.h"
#include "core/json/bounded_json.h"
#include "data/services/remote/http_client.h"
#include "domain/features/account/server_repo.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QUrl>

#include <exception>
#include <typeinfo>

namespace zavro {

namespace {

constexpr const char *textContext = "InvitationNotices";

bool isInvitationToken(const std::string &token)
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{6,128}$"));
    return pattern.match(QString::fromStdString(token)).hasMatch();
}

bool saysAlreadyRedeemed(const QByteArray &body)
{
    const auto json =
        BoundedJson::parseAs("invitation answer", std::string_view(body.constData(), body.size()));
    if (!json || !json->is_object())
        return false;
    const auto status = json->find("status");
    return status != json->end() && status->is_string() &&
           status->get_ref<const std::string &>() == "already_redeemed";
}

QCoro::Task<bool> signUpThrough(std::shared_ptr<AccountSheetOpener> opener)
{
    if (!opener)
        co_return false;
    auto showing = opener->show(AccountMode::signUp);
    const bool signedIn = co_await std::move(showing);
    co_return signedIn;
}

} // namespace

std::function<QCoro::Task<bool>()>
invitationSignUp(std::function<std::shared_ptr<AccountSheetOpener>()> opener)
{
    return [opener = std::move(opener)]() -> QCoro::Task<bool> {
        return signUpThrough(opener ? opener() : nullptr);
    };
}

InvitationDeepLinkCoordinator::InvitationDeepLinkCoordinator(InvitationDeepLinkServices services,
                                                             std::shared_ptr<HttpClient> http)
    : m_services(std::move(services)), m_http(std::move(http))
{}

InvitationDeepLinkCoordinator::~InvitationDeepLinkCoordinator()
{
    *m_alive = false;
}

bool InvitationDeepLinkCoordinator::live() const
{
    return *m_alive && (!m_services.live || m_services.live());
}

void InvitationDeepLinkCoordinator::showText(const char *sourceText) const
{
    const AppLocalizations *l10n = m_services.localizations ? m_services.localizations() : nullptr;
    if (!l10n || !m_services.showSnackBar)
        return;
    m_services.showSnackBar(l10n->translate(textContext, sourceText).toStdString());
}

QCoro::Task<> InvitationDeepLinkCoordinator::handle(std::string invitationToken)
{
    const auto alive = m_alive;
    const std::optional<std::string> accessToken = co_await ensureAccessToken();
    if (!*alive || !accessToken || !live())
        co_return;
    const InvitationAcceptance outcome = co_await accept(*accessToken, invitationToken);
    if (!*alive || !live())
        co_return;
    switch (outcome) {
    case InvitationAcceptance::Success:
    case InvitationAcceptance::AlreadyRedeemed: {
        if (m_services.refreshMembership) {
            try {
                auto refresh = m_services.refreshMembership;
                co_await refresh();
            } catch (...) {
                if (*alive)
                    m_logger.warning("membership refresh after invitation accept failed",
                                     ErrorInfo::of(std::current_exception()));
            }
        }
        if (!*alive || !live())
            co_return;
        showText(QT_TRANSLATE_NOOP("InvitationNotices", "You joined the team."));
        if (m_services.afterJoining)
            m_services.afterJoining();
        break;
    }
    case InvitationAcceptance::Gone:
        showText(QT_TRANSLATE_NOOP("InvitationNotices", "Invitation expired or revoked."));
        break;
    case InvitationAcceptance::NotFound:
        showText(QT_TRANSLATE_NOOP("InvitationNotices", "Invitation not found."));
        break;
    case InvitationAcceptance::Error:
        showText(QT_TRANSLATE_NOOP("InvitationNotices", "Joining failed."));
        break;
    }
}

QCoro::Task<std::optional<std::string>> InvitationDeepLinkCoordinator::ensureAccessToken()
{
    if (m_services.currentAuthState) {
        if (const auto state = m_services.currentAuthState();
            state && !state->session.token.empty())
            co_return std::optional<std::string>(state->session.token);
    }
    m_logger.info("Invitation token received but user is not signed in — opening the account "
                  "sheet.");
    if (!live())
        co_return std::nullopt;
    bool signedIn = false;
    if (m_services.showSignUp) {
        auto showSignUp = m_services.showSignUp;
        signedIn = co_await showSignUp();
    }
    if (!*m_alive)
        co_return std::nullopt;
    if (!signedIn) {
        m_logger.info("sign-in for invitation cancelled");
        co_return std::nullopt;
    }
    const auto alive = m_alive;
    std::optional<ServerAuthSession> session;
    std::optional<Failure> failure;
    if (m_services.server) {
        auto server = m_services.server;
        auto stored = co_await server->getAuthSession();
        if (!*alive)
            co_return std::nullopt;
        if (stored)
            session = stored.value();
        else
            failure = stored.failure();
    }
    if (!session || session->token.empty()) {
        m_logger.warning("no Dizuvorare session after sign-in — cannot accept invitation",
                         failure ? std::optional<ErrorInfo>(*failure) : std::nullopt);
        if (live())
            showText(QT_TRANSLATE_NOOP("InvitationNotices", "Joining failed."));
        co_return std::nullopt;
    }
    const std::string token = session->token;
    co_return std::optional<std::string>(token);
}

QCoro::Task<InvitationAcceptance> InvitationDeepLinkCoordinator::accept(std::string accessToken,
                                                                        std::string invitationToken)
{
    // The deep link's own pattern admits only such tokens; the path segment stays plain.
    if (!isInvitationToken(invitationToken)) {
        m_logger.error("accept invitation failed: not an invitation token");
        co_return InvitationAcceptance::Error;
    }
    HttpRequest request;
    request.method = HttpMethod::Post;
    // Encoded all the same, so that no later change of the pattern can open the path.
    request.url = "/api/v1/invitations/" +
                  QUrl::toPercentEncoding(QString::fromStdString(invitationToken)).toStdString() +
                  "/accept";
    request.headers.emplace_back("Authorization", "Bearer " + accessToken);
    const auto alive = m_alive;
    HttpOutcome outcome;
    try {
        auto http = m_http;
        outcome = co_await http->send(std::move(request));
    } catch (const std::exception &error) {
        if (*alive)
            m_logger.error(std::string("accept invitation failed: ") + typeid(error).name());
        co_return InvitationAcceptance::Error;
    }
    if (!*alive)
        co_return InvitationAcceptance::Error;
    const HttpResponse *response = std::get_if<HttpResponse>(&outcome);
    if (const auto *error = std::get_if<HttpError>(&outcome)) {
        if (!error->response) {
            m_logger.error(std::string("accept invitation failed: ") +
                           transportErrorKindName(error->kind));
            co_return InvitationAcceptance::Error;
        }
        response = &*error->response;
    }
    m_logger.debug("accept invitation → " + std::to_string(response->status));
    switch (response->status) {
    case 200:
        co_return saysAlreadyRedeemed(response->body) ? InvitationAcceptance::AlreadyRedeemed
                                                      : InvitationAcceptance::Success;
    case 404: co_return InvitationAcceptance::NotFound;
    case 410: co_return InvitationAcceptance::Gone;
    default: co_return InvitationAcceptance::Error;
    }
}

} // namespace zavro
