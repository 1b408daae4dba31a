/*
 * Takes an invitation token through sign-in, preview, the user's consent and acceptance, then
 * refreshes the membership and tells the user how it ended. handle admits the token to a bounded
 * line without duplicates and waits for its turn; handleInTurn then runs the steps in order and
 * stops at the first that yields nothing to go on with. Coroutines can resume after the
 * coordinator has been destroyed, so a shared flag, cleared by the destructor, outlives it and
 * tells them. The services are callbacks, and several may be unset.
 */
#include "app/features/membership/invitation_deep_link_coordinator.h"

#include "app/features/account/account_sheet_opener.h"
#include "app/shared/failures/app_message_dialogs.h"
#include "app/shared/l10n/app_localizations.h"
#include "core/json/bounded_json.h"
#include "data/services/remote/http_client.h"
#include "domain/features/account/server_repo.h"

#include <nlohmann/json.hpp>

#include <QRegularExpression>
#include <QUrl>

#include <algorithm>
#include <exception>
#include <typeinfo>

namespace zavro {

namespace {

// Must equal the context written in the QT_TRANSLATE_NOOP calls below, or the lookup finds no
// translation. Those calls repeat it as a literal because Qt's extraction reads the source text,
// not this constant.
constexpr const char *textContext = "InvitationNotices";

bool isInvitationToken(const std::string &token)
{
    // Letters and digits, 6 to 128 of them: "Abc123" passes, "Abc12" and "abc-123" do not. Being
    // static, the pattern is built once.
    static const QRegularExpression pattern(QStringLiteral("^[A-Za-z0-9]{6,128}$"));
    return pattern.match(QString::fromStdString(token)).hasMatch();
}

bool saysAlreadyRedeemed(const QByteArray &body)
{
    const auto json =
        BoundedJson::parseAs("invitation answer", std::string_view(body.constData(), body.size()));
    // An answer that cannot be read, is no object or has no text under "status" counts as not
    // redeemed before, so accept reports a plain success for it.
    if (!json || !json->is_object())
        return false;
    const auto status = json->find("status");
    return status != json->end() && status->is_string() &&
           status->get_ref<const std::string &>() == "already_redeemed";
}

// A name from the cloud as one line of at most 80 characters.
QString displayName(const std::string &name)
{
    // Counted in UTF-16 units, with the ellipsis included: a name of 100 units keeps its first 79
    // and gains the ellipsis, which makes 80. If unit 79 is the first half of a surrogate pair, 78
    // are kept. Line breaks have already become single spaces through simplified().
    constexpr qsizetype longest = 80;
    QString text = QString::fromStdString(name).simplified();
    if (text.size() <= longest)
        return text;
    qsizetype cut = longest - 1;
    if (text.at(cut - 1).isHighSurrogate())
        --cut; // never half a character
    return text.left(cut) + QChar(0x2026);
}

// The text at `object`.`key`.`field`, or the empty text.
std::string nestedText(const nlohmann::ordered_json &object, const char *key, const char *field)
{
    // For {"inviter":{"name":"Coach"}} the keys "inviter" and "name" give "Coach". A missing key
    // or a value of another type gives the empty text, which confirm treats as an unknown name.
    const auto inner = object.find(key);
    if (inner == object.end() || !inner->is_object())
        return {};
    const auto value = inner->find(field);
    return value != inner->end() && value->is_string() ? value->get<std::string>() : std::string();
}

QCoro::Task<bool> confirmThrough(std::shared_ptr<AppMessageDialogs> dialogs, std::string title,
                                 std::string message)
{
    // Without dialogs the question cannot be put, and that counts as a refusal. The parameters are
    // taken by value so that the coroutine keeps them while it is suspended.
    if (!dialogs)
        co_return false;
    auto asking = dialogs->confirmInvitation(std::move(title), std::move(message));
    const bool agreed = co_await std::move(asking);
    co_return agreed;
}

/// Holds an invitation's place in the coordinator's line while its handling runs.
class PlaceInLine
{
public:
    // Shares ownership of the line, so the destructor can still take the token out when the
    // coordinator went first.
    PlaceInLine(std::shared_ptr<std::vector<std::string>> line, std::string token)
        : m_line(std::move(line)), m_token(std::move(token))
    {
        m_line->push_back(m_token);
    }
    ~PlaceInLine()
    {
        // Removing one match is enough, since handle admits no token that is already in line. The
        // search is by value because other entries may have been removed meanwhile, which shifts
        // positions.
        if (const auto it = std::find(m_line->begin(), m_line->end(), m_token); it != m_line->end())
            m_line->erase(it);
    }
    // A copy would remove the token a second time, possibly after it had been admitted anew.
    PlaceInLine(const PlaceInLine &) = delete;
    PlaceInLine &operator=(const PlaceInLine &) = delete;

private:
    std::shared_ptr<std::vector<std::string>> m_line;
    std::string m_token;
};

} // namespace

std::function<QCoro::Task<bool>()>
invitationSignUp(std::function<std::shared_ptr<AccountSheetOpener>()> opener)
{
    // The opener is asked for at each call, not when the function is made, so the answer fits the
    // App's state at that moment. The lambda is no coroutine itself: it hands the opener to
    // signUpThrough, and the task does not depend on the lambda's captures.
    return [opener = std::move(opener)]() -> QCoro::Task<bool> {
        return signUpThrough(opener ? opener() : nullptr);
    };
}

std::function<QCoro::Task<bool>(std::string, std::string)>
invitationConfirmation(std::function<std::shared_ptr<AppMessageDialogs>()> dialogs)
{
    // As with the sign-up, the dialogs are fetched at the moment of asking; a provider that gives
    // null by then ends in a refusal.
    return [dialogs = std::move(dialogs)](std::string title,
                                          std::string message) -> QCoro::Task<bool> {
        return confirmThrough(dialogs ? dialogs() : nullptr, std::move(title), std::move(message));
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
    // Reads members, so after a suspension a caller must first test its own copy of the flag. An
    // unset `live` service leaves the decision to the flag alone.
    return *m_alive && (!m_services.live || m_services.live());
}

void InvitationDeepLinkCoordinator::showText(const char *sourceText) const
{
    // The localizations are fetched anew for each text, as the root view may have gone or changed
    // since the last one. Without them the text is dropped.
    const AppLocalizations *l10n = m_services.localizations ? m_services.localizations() : nullptr;
    if (!l10n || !m_services.showSnackBar)
        return;
    m_services.showSnackBar(l10n->translate(textContext, sourceText).toStdString());
}

QCoro::Task<> InvitationDeepLinkCoordinator::handle(std::string invitationToken)
{
    // Both checks run before the first suspension, and this reference is not used after it, when
    // the coordinator may be gone.
    const auto &line = *m_inLine;
    if (std::find(line.begin(), line.end(), invitationToken) != line.end()) {
        m_logger.info("invitation link dropped: the same invitation is in line already");
        co_return;
    }
    // The invitation being handled counts too, since its place is held until its handling ends.
    if (line.size() >= invitationsInLine) {
        m_logger.warning("invitation link dropped: " + std::to_string(line.size()) +
                         " invitations are in line already");
        co_return;
    }
    // Taken before waiting: once resumed, `this` may be destroyed, and only the local copy can
    // tell.
    const auto alive = m_alive;
    // Entered before waiting for the turn, so the same link opened again is recognised while the
    // first one waits as well as while it runs.
    const PlaceInLine place(m_inLine, invitationToken);
    const auto turn = co_await m_turns.enter();
    if (!*alive)
        co_return;
    auto handling = handleInTurn(std::move(invitationToken));
    co_await std::move(handling);
}

QCoro::Task<> InvitationDeepLinkCoordinator::handleInTurn(std::string invitationToken)
{
    const auto alive = m_alive;
    const std::optional<std::string> accessToken = co_await ensureAccessToken();
    // The order of the tests matters: the local flag first, because live() touches members. The
    // same holds after the later steps.
    if (!*alive || !accessToken || !live())
        co_return;
    // Stops here, before a request is sent or the user is asked about an invitation that could not
    // be accepted.
    if (!isInvitationToken(invitationToken)) {
        m_logger.error("accept invitation failed: not an invitation token");
        showText(QT_TRANSLATE_NOOP("InvitationNotices", "Joining failed."));
        co_return;
    }
    // A link alone never changes a membership: the user sees who invites to which team first.
    auto previewing = preview(*accessToken, invitationToken);
    // A missing preview does not end the handling: confirm then asks in general words, without
    // names.
    std::optional<InvitationPreview> invitation = co_await std::move(previewing);
    if (!*alive || !live())
        co_return;
    auto asking = confirm(std::move(invitation));
    const bool confirmed = co_await std::move(asking);
    if (!*alive || !live())
        co_return;
    if (!confirmed) {
        m_logger.info("invitation declined");
        co_return;
    }
    const InvitationAcceptance outcome = co_await accept(*accessToken, invitationToken);
    // After a dispose during the call the outcome is not shown, whatever the server answered.
    if (!*alive || !live())
        co_return;
    switch (outcome) {
    case InvitationAcceptance::Success:
    // An invitation redeemed earlier ends like a fresh one, so opening the link again still leads
    // into the team.
    case InvitationAcceptance::AlreadyRedeemed: {
        if (m_services.refreshMembership) {
            try {
                // The local copy keeps the callable alive while its task runs, even if the
                // coordinator and its services go meanwhile.
                auto refresh = m_services.refreshMembership;
                co_await refresh();
            } catch (...) {
                // A failed refresh is logged and no more: the server has already accepted the
                // invitation, so the user is still told of the joining. The flag is tested because
                // the logger is a member.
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
        // A session with an empty token counts as signed out and leads on to the account sheet.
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
    // The sign-up only says whether it succeeded, so the token is read from the stored session
    // afterwards.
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
    // Reached with a failure when reading the session failed, and without one when there is no
    // server repository or the token is empty; the log entry carries the failure if there is one.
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

QCoro::Task<bool> InvitationDeepLinkCoordinator::confirm(std::optional<InvitationPreview> preview)
{
    const AppLocalizations *l10n = m_services.localizations ? m_services.localizations() : nullptr;
    // Returning false here keeps the rule that no invitation is accepted unasked.
    if (!m_services.confirmJoining || !l10n) {
        m_logger.info("invitation not accepted: nobody can be asked to confirm it");
        co_return false;
    }
    const QString team = preview ? displayName(preview->teamName) : QString();
    const QString inviter = preview ? displayName(preview->inviterName) : QString();
    const char *source = QT_TRANSLATE_NOOP("InvitationNotices", "You were invited to join a team.");
    // With inviter "Coach" and team "Lions" the question reads "Coach invited you to join the team
    // Lions."; with the team alone, "You were invited to join the team Lions.". Each variant is a
    // whole sentence, so a translation can order its words freely.
    if (!team.isEmpty() && !inviter.isEmpty())
        source = QT_TRANSLATE_NOOP("InvitationNotices", "%1 invited you to join the team %2.");
    else if (!team.isEmpty())
        source = QT_TRANSLATE_NOOP("InvitationNotices", "You were invited to join the team %1.");
    else if (!inviter.isEmpty())
        source = QT_TRANSLATE_NOOP("InvitationNotices", "%1 invited you to join a team.");
    // The cases below must mirror those above, because each source text has as many placeholders
    // as names are filled in.
    QString message = l10n->translate(textContext, source);
    // Both names in one call: a name holding "%2" is not filled in again.
    if (!team.isEmpty() && !inviter.isEmpty())
        message = message.arg(inviter, team);
    else if (!team.isEmpty())
        message = message.arg(team);
    else if (!inviter.isEmpty())
        message = message.arg(inviter);
    const QString title =
        l10n->translate(textContext, QT_TRANSLATE_NOOP("InvitationNotices", "Join the team?"));
    auto confirmJoining = m_services.confirmJoining;
    auto asking = confirmJoining(title.toStdString(), message.toStdString());
    const bool agreed = co_await std::move(asking);
    co_return agreed;
}

namespace {

/// A call on one invitation. The token is encoded although the link's pattern admits only plain
/// tokens, so that no later change of the pattern can open the path.
HttpRequest invitationRequest(HttpMethod method, const std::string &invitationToken,
                              const char *suffix, const std::string &accessToken)
{
    HttpRequest request;
    request.method = method;
    // Relative to the client's base URL: token "Abc123" with suffix "/accept" gives
    // "/api/v1/invitations/Abc123/accept", and with an empty suffix the address of the invitation
    // itself.
    request.url = "/api/v1/invitations/" +
                  QUrl::toPercentEncoding(QString::fromStdString(invitationToken)).toStdString() +
                  suffix;
    request.headers.emplace_back("Authorization", "Bearer " + accessToken);
    return request;
}

/// Sends one invitation call. None when the call threw (`logThrown` tells, while the
/// coordinator lives) or the coordinator went while it ran.
QCoro::Task<std::optional<HttpOutcome>>
sendInvitationCall(std::shared_ptr<HttpClient> http, std::shared_ptr<bool> alive,
                   HttpRequest request, std::function<void(const std::exception &)> logThrown)
{
    try {
        // The client and the flag are parameters held by this coroutine, so the call can finish
        // after the coordinator has gone.
        auto outcome = co_await http->send(std::move(request));
        if (!*alive)
            co_return std::nullopt;
        co_return std::optional<HttpOutcome>(std::move(outcome));
    } catch (const std::exception &error) {
        // The callers' `logThrown` captures the coordinator, hence the test before calling it.
        if (*alive)
            logThrown(error);
    }
    co_return std::nullopt;
}

} // namespace

QCoro::Task<std::optional<InvitationPreview>>
InvitationDeepLinkCoordinator::preview(std::string accessToken, std::string invitationToken)
{
    if (!isInvitationToken(invitationToken))
        co_return std::nullopt;
    HttpRequest request = invitationRequest(HttpMethod::Get, invitationToken, "", accessToken);
    request.headers.emplace_back("Accept", "application/json");
    auto sent = co_await sendInvitationCall(
        m_http, m_alive, std::move(request), [this](const std::exception &error) {
            m_logger.warning(std::string("invitation preview failed: ") + typeid(error).name());
        });
    if (!sent)
        co_return std::nullopt;
    const HttpOutcome &outcome = *sent;
    // An error with a response is logged by its status, one without by the kind of transport
    // failure. Either way the user can still be asked, only without names.
    if (const auto *error = std::get_if<HttpError>(&outcome)) {
        m_logger.info("invitation preview unavailable: " +
                      (error->response ? std::to_string(error->response->status)
                                       : std::string(transportErrorKindName(error->kind))));
        co_return std::nullopt;
    }
    const auto &response = std::get<HttpResponse>(outcome);
    const auto body = BoundedJson::parse(response.body.toStdString());
    if (!body || !body->is_object()) {
        m_logger.info("invitation preview unavailable: the answer is no JSON object");
        co_return std::nullopt;
    }
    const auto data = body->find("data");
    // The fields may sit under "data" or at the top: {"data":{"entity":{"name":"Lions"}}} and
    // {"entity":{"name":"Lions"}} both give the team "Lions" and an empty inviter. This refers
    // into `body`, which must outlive it.
    const auto &fields = data != body->end() && data->is_object() ? *data : *body;
    std::optional<InvitationPreview> read = InvitationPreview{
        nestedText(fields, "entity", "name"), nestedText(fields, "inviter", "name")};
    co_return read;
}

QCoro::Task<InvitationAcceptance> InvitationDeepLinkCoordinator::accept(std::string accessToken,
                                                                        std::string invitationToken)
{
    // The deep link's own pattern admits only such tokens; the path segment stays plain.
    if (!isInvitationToken(invitationToken)) {
        m_logger.error("accept invitation failed: not an invitation token");
        co_return InvitationAcceptance::Error;
    }
    HttpRequest request =
        invitationRequest(HttpMethod::Post, invitationToken, "/accept", accessToken);
    auto sent = co_await sendInvitationCall(
        m_http, m_alive, std::move(request), [this](const std::exception &error) {
            m_logger.error(std::string("accept invitation failed: ") + typeid(error).name());
        });
    // Also reached when the coordinator went during the call; handleInTurn then returns before it
    // shows the error.
    if (!sent)
        co_return InvitationAcceptance::Error;
    const HttpOutcome &outcome = *sent;
    const HttpResponse *response = std::get_if<HttpResponse>(&outcome);
    // An error that carries a response is still an answer from the server, so its status is judged
    // below like any other; a 410 may arrive this way. Without a response there is no status to
    // judge.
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
        // The body is read for status 200 alone; the other cases are decided by the status itself.
        co_return saysAlreadyRedeemed(response->body) ? InvitationAcceptance::AlreadyRedeemed
                                                      : InvitationAcceptance::Success;
    case 404: co_return InvitationAcceptance::NotFound;
    case 410: co_return InvitationAcceptance::Gone;
    // Any other status, such as 401 or 500, is shown to the user as a failed joining.
    default: co_return InvitationAcceptance::Error;
    }
}

} // namespace zavro
