/*
 * Keeps the reset form's state and derives the texts the view shows from it. `submit` records the
 * attempt, checks the address and starts `send` as a task, which writes the outcome back. Changes
 * are made on a copy of the state and handed to `setState`, while both error texts are computed at
 * each read and so are not stored.
 */
#include "app/features/account/forgot_password_cubit.h"

#include "app/features/account/account_form.h"
#include "app/shared/l10n/language_change_watch.h"
#include "domain/features/account/keycloak_auth_service.h"

#include <QPointer>

namespace zavro {

ForgotPasswordCubit::ForgotPasswordCubit(QString prefilledEmail,
                                         std::shared_ptr<KeycloakAuthService> auth, QObject *parent)
    : Cubit(ForgotPasswordState{prefilledEmail}, parent), m_auth(std::move(auth)),
      m_focusEmail(prefilledEmail.isEmpty())
{
    // A new language changes no state, yet the error texts read differently; the signal makes the
    // view fetch them again.
    m_languageWatch = std::make_unique<LanguageChangeWatch>([this] { Q_EMIT stateChanged(); });
}

ForgotPasswordCubit::~ForgotPasswordCubit() = default;

QString ForgotPasswordCubit::emailError() const
{
    if (!state().attempted)
        return {};
    // An address without an issue is mapped to a kind this form never shows, so it falls to
    // `default` and gives an empty text.
    switch (emailIssue(state().email).value_or(AccountFieldIssue::displayNameTooShort)) {
    case AccountFieldIssue::emailRequired: return tr("Please enter your email address.");
    case AccountFieldIssue::emailInvalid:
        return tr("That doesn't look like a valid email address.");
    default: return {};
    }
}

QString ForgotPasswordCubit::errorText() const
{
    if (!state().failure)
        return {};
    switch (*state().failure) {
    case FailureKind::Validation: return tr("That doesn't look like a valid email address.");
    case FailureKind::RateLimited:
        return tr("You've requested several reset emails recently. Wait a few minutes and try "
                  "again.");
    case FailureKind::KeycloakUnreachable:
    case FailureKind::Network:
        return tr("The account service is unavailable right now. Please try again in a moment.");
    default: return tr("Something went wrong. Please try again.");
    }
}

void ForgotPasswordCubit::setEmail(const QString &email)
{
    auto next = state();
    next.email = email;
    setState(std::move(next));
}

void ForgotPasswordCubit::submit()
{
    auto next = state();
    next.attempted = true;
    next.failure.reset();
    setState(next);
    // Checked after the attempt is stored, so an empty address shows its error although nothing is
    // sent. A running or completed request also stops here.
    if (emailIssue(next.email) || next.running || next.sent)
        return;
    // Set before the task starts, so a second Enter meets the guard above.
    next.running = true;
    setState(next);
    tasks().start(send(next.email.trimmed().toStdString()));
}

QCoro::Task<> ForgotPasswordCubit::send(std::string email)
{
    // This object may be gone when the request returns, so the pointer is tested before any member
    // is used; the local `auth` keeps the service alive meanwhile.
    QPointer self(this);
    auto auth = m_auth;
    // Stands as the result when there is no service, so the form still leaves its running state
    // with a failure.
    Result<void> sent = Failure::keycloakUnreachable("no identity server client");
    if (auth) {
        auto requesting = auth->requestPasswordReset(std::move(email));
        sent = co_await std::move(requesting);
    }
    // A closed sheet drops the answer.
    if (!self || isClosed())
        co_return;
    // Copied after the wait, so that an address edited meanwhile is not overwritten.
    auto next = state();
    next.running = false;
    if (sent) {
        next.sent = true;
    } else {
        logger().info(std::string("password reset request failed: ") + sent.failure().kindName());
        next.failure = sent.failure().kind();
    }
    setState(std::move(next));
}

} // namespace zavro

#include "moc_forgot_password_cubit.cpp"
