/*
 * Drives the account sheet from the typed fields to a signed-in user; every state change is made
 * on a copy and published through setState. submit checks the form and starts run, which gets a
 * token from the identity server. exchange trades the token for a session, and
 * resolveParkedAccount takes over when a parked account's changes stand in the way. A started
 * submission ends in finished(true), in fail or in the parked-changes message, unless the cubit is
 * closed or destroyed meanwhile. While the running flag is set, a second submission, a tab change
 * and a change of the terms box are refused.
 */
#include "app/features/account/account_sheet_cubit.h"

#include "app/shared/l10n/language_change_watch.h"
#include "domain/features/account/account_session_use_cases.h"
#include "domain/features/account/keycloak_auth_service.h"

#include <QPointer>

namespace zavro {

namespace {

const char *modeName(AccountMode mode)
{
    return mode == AccountMode::signUp ? "signUp" : "signIn";
}

} // namespace

AccountSheetCubit::AccountSheetCubit(AccountMode initialMode, AccountSheetServices services,
                                     QObject *parent)
    : Cubit(AccountSheetState{initialMode}, parent), m_services(std::move(services))
{
    // The QML properties all notify through stateChanged, so emitting it without a new state makes
    // bound views read the translated texts again.
    m_languageWatch = std::make_unique<LanguageChangeWatch>([this] { Q_EMIT stateChanged(); });
}

// Defaulted here because the header only forward-declares LanguageChangeWatch, and the unique_ptr
// needs the complete type to delete it.
AccountSheetCubit::~AccountSheetCubit() = default;

// Measures the values as submit sends them: the e-mail trimmed, the password as typed.
std::string AccountSheetCubit::trace() const
{
    const auto &s = state();
    return std::string("mode=") + modeName(s.mode) + " valid=" + (formValid() ? "1" : "0") +
           " running=" + (s.running ? "1" : "0") +
           " emailLen=" + std::to_string(s.email.trimmed().size()) +
           " passwordLen=" + std::to_string(s.password.size());
}

QString AccountSheetCubit::displayNameError() const
{
    // The name is asked for on sign-up alone, so a short one left over from that tab shows no
    // error on sign-in.
    if (!state().attempted || state().mode != AccountMode::signUp)
        return {};
    const auto issue = displayNameIssue(state().displayName);
    return issue ? accountFieldMessage(*issue) : QString();
}

QString AccountSheetCubit::emailError() const
{
    if (!state().attempted)
        return {};
    const auto issue = emailIssue(state().email);
    return issue ? accountFieldMessage(*issue) : QString();
}

QString AccountSheetCubit::passwordError() const
{
    if (!state().attempted)
        return {};
    const auto issue = passwordIssue(state().password, state().mode);
    return issue ? accountFieldMessage(*issue) : QString();
}

bool AccountSheetCubit::termsMissing() const
{
    return state().attempted && state().mode == AccountMode::signUp && !state().termsAccepted;
}

QString AccountSheetCubit::errorText() const
{
    const auto &message = state().message;
    if (!message)
        return {};
    if (message->kind == AccountSheetMessage::Kind::parkedKept)
        return tr("The changes stay stored for %1. Sign in with that account to upload them.")
            .arg(QString::fromStdString(message->label));
    // Uses the mode stored with the message, not the current tab, which fail may have switched
    // since.
    return accountFailureText(message->failure, message->validationMessages, message->mode);
}

bool AccountSheetCubit::formValid() const
{
    const auto &s = state();
    if (s.mode == AccountMode::signIn)
        return !emailIssue(s.email) && !s.password.isEmpty();
    return !displayNameIssue(s.displayName) && !emailIssue(s.email) &&
           !passwordIssue(s.password, s.mode) && s.termsAccepted;
}

void AccountSheetCubit::setSignUpMode(bool signUp)
{
    if (state().running)
        return;
    auto next = state();
    next.mode = signUp ? AccountMode::signUp : AccountMode::signIn;
    // The message belongs to the submission made on the former tab. The typed fields and
    // `attempted` stay, so field errors are judged by the new mode at once.
    next.message.reset();
    setState(std::move(next));
}

void AccountSheetCubit::setDisplayName(const QString &displayName)
{
    auto next = state();
    next.displayName = displayName;
    setState(std::move(next));
}

void AccountSheetCubit::setEmail(const QString &email)
{
    auto next = state();
    next.email = email;
    setState(std::move(next));
}

void AccountSheetCubit::setPassword(const QString &password)
{
    auto next = state();
    next.password = password;
    setState(std::move(next));
}

void AccountSheetCubit::setTermsAccepted(bool accepted)
{
    if (state().running)
        return;
    auto next = state();
    next.termsAccepted = accepted;
    setState(std::move(next));
}

void AccountSheetCubit::togglePasswordVisibility()
{
    auto next = state();
    next.passwordHidden = !next.passwordHidden;
    setState(std::move(next));
}

void AccountSheetCubit::submit()
{
    logger().debug("submit: " + trace());
    auto next = state();
    // Published before the check below, so that a refused submission still reveals the field
    // errors.
    next.attempted = true;
    next.message.reset();
    setState(next);
    if (!formValid() || state().running) {
        logger().debug("submit stopped: " + trace());
        return;
    }
    // Set before the task starts, so another submit from the button or Enter key stops at the
    // check above.
    next.running = true;
    setState(next);
    // The task gets its own copies. The text setters stay open while it runs, and typing then must
    // not alter what is being sent.
    tasks().start(run(next.mode, next.displayName.trimmed().toStdString(),
                      next.email.trimmed().toStdString(), next.password.toStdString()));
}

QCoro::Task<> AccountSheetCubit::run(AccountMode mode, std::string displayName, std::string email,
                                     std::string password)
{
    // The cubit can be destroyed while a call is awaited. After each wait `self` is tested first,
    // and members, isClosed included, are touched only if it still stands.
    QPointer self(this);
    // A copy of the shared pointer keeps the client alive through the wait even if the cubit and
    // its services go.
    auto auth = m_services.auth;
    if (!auth) {
        fail(Failure::keycloakUnreachable("no identity server client"), mode);
        co_return;
    }
    logger().debug(std::string("calling the identity server: ") + modeName(mode));
    Result<std::string> token = Failure::unknown();
    if (mode == AccountMode::signUp) {
        auto signingUp = auth->signUpAndLogin(std::move(displayName), std::move(email),
                                              m_services.language, std::move(password));
        token = co_await std::move(signingUp);
    } else {
        auto signingIn = auth->loginWithPassword(std::move(email), std::move(password));
        token = co_await std::move(signingIn);
    }
    if (!self || isClosed())
        co_return;
    if (!token) {
        logger().debug("identity server error: " + token.failure().toString());
        fail(token.failure(), mode);
        co_return;
    }
    logger().debug("identity server success (tokenLen=" + std::to_string(token.value().size()) +
                   ")");
    // With this callback set, the caller takes the token and no account session is requested here;
    // the sheet still ends as signed in.
    if (m_services.onAuthenticated) {
        m_services.onAuthenticated(token.value());
        Q_EMIT finished(true);
        co_return;
    }
    auto exchanging = exchange(std::move(token).value());
    co_await std::move(exchanging);
}

QCoro::Task<> AccountSheetCubit::exchange(std::string token)
{
    QPointer self(this);
    auto login = m_services.login;
    if (!login) {
        fail(Failure::keycloakUnreachable("no sign-in exchange"), state().mode);
        co_return;
    }
    logger().debug("exchanging the token (tokenLen=" + std::to_string(token.size()) + ")");
    // The token is copied, not moved, because a parked account needs it again further down.
    LoginServerParams params{token, std::nullopt};
    auto exchanging = (*login)(std::move(params));
    auto session = co_await std::move(exchanging);
    if (!self || isClosed())
        co_return;
    if (session) {
        logger().debug("exchange success");
        // `running` stays set on success, which keeps the form locked until the sheet is gone.
        Q_EMIT finished(true);
        co_return;
    }
    const Failure &failure = session.failure();
    logger().debug("exchange error: " + failure.toString());
    // This failure is a question for the user rather than an error, so it goes to the dialog
    // instead of fail.
    if (const auto *parked = failure.detailsAs<ParkedAccountChangesDetails>()) {
        auto resolving = resolveParkedAccount(std::move(token), parked->accountLabel.value_or(""),
                                              parked->unsyncedChanges);
        co_await std::move(resolving);
        co_return;
    }
    fail(failure, state().mode);
}

// Asks whether the parked changes may be deleted. A refusal ends the submission with a message
// naming the account; consent repeats the sign-in through the use case that discards them, with
// the token already obtained.
QCoro::Task<> AccountSheetCubit::resolveParkedAccount(std::string token, std::string label,
                                                      std::int64_t unsyncedChanges)
{
    QPointer self(this);
    auto next = state();
    // No call is under way while the dialog waits for an answer, so the form is released; it is
    // locked again if the user agrees.
    next.running = false;
    setState(next);
    // Starts as false so that without a confirmation callback the changes are kept.
    bool discard = false;
    if (m_services.confirmAccountSwitch) {
        auto asking = m_services.confirmAccountSwitch(label, unsyncedChanges);
        discard = co_await std::move(asking);
    }
    if (!self || isClosed())
        co_return;
    if (!discard) {
        // Read afresh, because the form could be edited while the dialog was open; reusing the
        // earlier copy would undo those edits.
        next = state();
        next.message = AccountSheetMessage{
            AccountSheetMessage::Kind::parkedKept, FailureKind::Unknown, {}, next.mode, label};
        setState(std::move(next));
        co_return;
    }
    next = state();
    next.running = true;
    setState(next);
    logger().info("parked account discarded by the user before signing in");
    auto discardAndLogin = m_services.discardAndLogin;
    if (!discardAndLogin) {
        fail(Failure::keycloakUnreachable("no sign-in exchange"), state().mode);
        co_return;
    }
    LoginServerParams params{token, std::nullopt};
    auto discarding = (*discardAndLogin)(std::move(params));
    auto session = co_await std::move(discarding);
    if (!self || isClosed())
        co_return;
    if (session) {
        Q_EMIT finished(true);
        co_return;
    }
    fail(session.failure(), state().mode);
}

// Ends a submission with an error: releases the form and stores the failure's kind and messages,
// from which errorText builds the wording on each read.
void AccountSheetCubit::fail(const Failure &failure, AccountMode mode)
{
    auto next = state();
    next.running = false;
    next.message = AccountSheetMessage{AccountSheetMessage::Kind::failure,
                                       failure.kind(),
                                       validationMessagesOf(failure),
                                       mode,
                                       {}};
    // A taken address belongs to an account that can sign in: the tab follows, keeping the
    // e-mail and password.
    if (failure.kind() == FailureKind::EmailTaken)
        next.mode = AccountMode::signIn;
    logger().debug(std::string("failure text chosen for ") + failure.kindName());
    setState(std::move(next));
}

} // namespace zavro

#include "moc_account_sheet_cubit.cpp"
