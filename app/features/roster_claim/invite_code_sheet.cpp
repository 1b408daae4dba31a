/*
 * Turns what a user types or pastes, a claim link or an eight-character code, into a claim token.
 * InviteCodeSheet does the stateless part: a claim link yields its token directly, while a code is
 * looked up over HTTP and the link in the answer must pass the same claim link check.
 * InviteCodeForm wraps this for the view: submit() validates and starts resolve(), which ends in
 * the resolved signal or an error text. The form's alive and dismissed flags decide whether a late
 * answer still counts.
 */
#include "app/features/roster_claim/invite_code_sheet.h"

#include "app/routing/app_route.h"
#include "app/shared/services/deep_link_service.h"
#include "core/config/app_config.h"
#include "core/json/bounded_json.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "data/services/remote/http_client.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QUrl>

#include <chrono>

namespace zavro {

namespace {

const ZavroLogger &inviteSheetLog()
{
    static const ZavroLogger log("InviteCodeSheet");
    return log;
}

// Exactly eight ASCII letters or digits, in either case: "Ab12Cd34" matches, "Ab12Cd3" and
// "Ab12-d34" do not.
const QRegularExpression &inviteShortCodePattern()
{
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{8}$"));
    return pattern;
}

} // namespace

// Reduces input to a bare code without judging it; callers test the result against the pattern.
// "/i/Ab12Cd34/?x=1" gives its last path segment, "Ab12Cd34", and " Ab12 Cd34 " loses its spaces.
// Upper and lower case are kept.
std::string InviteCodeSheet::normalize(const std::string &input)
{
    const auto trimmed = QString::fromStdString(input).trimmed();
    const QUrl url(trimmed, QUrl::StrictMode);
    if (url.isValid() && trimmed.contains(QLatin1Char('/'))) {
        const auto segments = url.path().split(QLatin1Char('/'), Qt::SkipEmptyParts);
        if (!segments.isEmpty())
            return segments.last().toStdString();
    }
    QString joined = trimmed;
    joined.remove(QRegularExpression(QStringLiteral("\\s")));
    return joined.toStdString();
}

// Accepts only links whose scheme and authority, port included, equal the landing base. The base
// is compared as text after its trailing slashes are cut, so a base that carries a path matches no
// link.
std::optional<std::string> InviteCodeSheet::claimTokenFromUrl(const std::string &input,
                                                              const std::string &landingBaseUrl)
{
    const QUrl url(QString::fromStdString(input).trimmed(), QUrl::StrictMode);
    if (!url.isValid() || url.scheme().isEmpty() || url.host().isEmpty())
        return std::nullopt;
    const auto origin = url.scheme() + QStringLiteral("://") + url.authority();
    auto landing = QString::fromStdString(landingBaseUrl);
    while (landing.endsWith(QLatin1Char('/')))
        landing.chop(1);
    if (origin != landing)
        return std::nullopt;
    const auto match = claimLinkPathPattern().match(url.path());
    if (!match.hasMatch())
        return std::nullopt;
    return match.captured(1).toStdString();
}

// The claim link is tried first because its last segment need not look like a short code, so the
// pattern alone could refuse it.
bool InviteCodeSheet::isValid(const std::string &input, const std::string &landingBaseUrl)
{
    if (claimTokenFromUrl(input, landingBaseUrl))
        return true;
    return inviteShortCodePattern().match(QString::fromStdString(normalize(input))).hasMatch();
}

QCoro::Task<ClaimApiResult<std::string>>
InviteCodeSheet::resolveClaimToken(std::string input, std::string landingBaseUrl,
                                   std::string shortLinkBaseUrl)
{
    // A full claim link already holds the token, so no request is sent.
    if (auto token = claimTokenFromUrl(input, landingBaseUrl))
        co_return ClaimApiOk<std::string>{std::move(*token)};
    const auto code = normalize(input);
    // Checked here as well as in the form, since the code is put into the request path below.
    if (!inviteShortCodePattern().match(QString::fromStdString(code)).hasMatch())
        co_return ClaimApiErr{RosterClaimErrorReason::tokenInvalid};
    HttpClientOptions options;
    options.baseUrl = shortLinkBaseUrl;
    options.timeouts.connect = std::chrono::seconds{10};
    options.timeouts.receive = std::chrono::seconds{5};
    auto created = HttpClient::create(std::move(options));
    if (!created) {
        inviteSheetLog().warning("failed to resolve player invitation code", created.failure());
        co_return ClaimApiErr{RosterClaimErrorReason::network};
    }
    const auto http = std::move(created).value();
    HttpRequest request;
    request.method = HttpMethod::Get;
    // The code matched letters and digits only: it is one plain path segment.
    request.url = "/api/links/" + code;
    request.headers.emplace_back("Accept", "application/json");
    auto sending = http->send(std::move(request));
    const auto outcome = co_await std::move(sending);
    // Points into outcome, which lives until the coroutine ends. An HttpError that carries a
    // usable response redirects the pointer to it below.
    const HttpResponse *response = std::get_if<HttpResponse>(&outcome);
    if (const auto *error = std::get_if<HttpError>(&outcome)) {
        // No response, no real status or a server error says nothing about the code, so it is
        // reported as a network problem: a 503 ends here, while a 404 goes on and becomes
        // tokenInvalid.
        if (!error->response || error->response->status <= 0 || error->response->status >= 500) {
            inviteSheetLog().warning("failed to resolve player invitation code",
                                     ErrorInfo("HttpError", error->toString()));
            co_return ClaimApiErr{RosterClaimErrorReason::network};
        }
        response = &*error->response;
    }
    if (response->status >= 400)
        co_return ClaimApiErr{RosterClaimErrorReason::tokenInvalid};
    const auto parsed =
        BoundedJson::parse(std::string_view(response->body.constData(), response->body.size()));
    std::optional<std::string> token;
    if (parsed && parsed.value().is_object()) {
        const auto longUrl = parsed.value().find("long_url");
        // The returned link must itself be a claim link on the landing base; otherwise token stays
        // empty and the code is refused.
        if (longUrl != parsed.value().end() && longUrl->is_string())
            token = claimTokenFromUrl(longUrl->get<std::string>(), landingBaseUrl);
    }
    if (!token) {
        inviteSheetLog().warning("player invitation code did not resolve to a claim link");
        co_return ClaimApiErr{RosterClaimErrorReason::tokenInvalid};
    }
    co_return ClaimApiOk<std::string>{std::move(*token)};
}

InviteCodeForm::InviteCodeForm(QObject *parent) : QObject(parent) {}

// resolve() holds its own copy of this shared flag, so it can still read it after the form has
// been destroyed.
InviteCodeForm::~InviteCodeForm()
{
    *m_alive = false;
}

void InviteCodeForm::setLandingBaseUrl(const QString &url)
{
    if (url == m_landing)
        return;
    m_landing = url;
    Q_EMIT changed();
}

void InviteCodeForm::setShortLinkBaseUrl(const QString &url)
{
    if (url == m_shortLinks)
        return;
    m_shortLinks = url;
    Q_EMIT changed();
}

// The format is judged first, so a stored failure shows only for text that is well formed. Reasons
// other than network share the last message.
QString InviteCodeForm::validationText(const QString &text) const
{
    if (!InviteCodeSheet::isValid(text.toStdString(), m_landing.toStdString()))
        return tr("The code is 8 characters long (letters and digits).");
    if (!m_failure)
        return {};
    if (*m_failure == RosterClaimErrorReason::network)
        return tr("We could not reach the server. Check your connection and try again.");
    return tr("This invitation link has expired or was revoked. Ask your coach for a new one.");
}

void InviteCodeForm::submit(const QString &text)
{
    if (m_busy)
        return;
    // Must come before validationText(): a failure left from the last try would give a non-empty
    // text and block every further attempt with a valid code.
    m_failure.reset();
    m_errorText = validationText(text);
    if (!m_errorText.isEmpty()) {
        Q_EMIT changed();
        return;
    }
    m_busy = true;
    m_dismissed = false;
    Q_EMIT changed();
    m_tasks.start(resolve(text.toStdString()));
}

QCoro::Task<> InviteCodeForm::resolve(std::string text)
{
    const auto alive = m_alive;
    // The base addresses are copied now, so a setter called during the request does not affect it.
    auto resolving = InviteCodeSheet::resolveClaimToken(text, m_landing.toStdString(),
                                                        m_shortLinks.toStdString());
    const auto result = co_await std::move(resolving);
    // The alive flag is tested first, because m_dismissed is a member and may not be read once the
    // form is gone.
    if (!*alive || m_dismissed)
        co_return;
    if (const auto *ok = std::get_if<ClaimApiOk<std::string>>(&result)) {
        // The busy flag stays: the sheet closes with the token.
        Q_EMIT resolved(QString::fromStdString(ok->value));
        co_return;
    }
    m_busy = false;
    // Set before validationText(), which picks its message from this field.
    m_failure = std::get<ClaimApiErr>(result).reason;
    m_errorText = validationText(QString::fromStdString(text));
    Q_EMIT changed();
}

// With the failure forgotten, validationText() judges the edited text by its format alone.
void InviteCodeForm::edited()
{
    m_failure.reset();
}

// The request is not cancelled; resolve() drops its result without a signal when it arrives.
void InviteCodeForm::dismiss()
{
    m_dismissed = true;
}

// The location is built by RosterClaimRoute, so the route's format is not repeated here.
QString InviteCodeForm::claimLocation(const QString &token) const
{
    return QString::fromStdString(RosterClaimRoute{token.toStdString()}.location());
}

} // namespace zavro

#include "moc_invite_code_sheet.cpp"
