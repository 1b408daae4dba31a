/*
 * Checks the account form's rules and the cubits behind the account and forgot-password sheets,
 * without any view. A submit validates the fields, asks the fake identity service for a token and
 * exchanges it at the fake server; the fakes record their calls, so a test can tell how far an
 * attempt got. When the server reports a parked account, a callback decides whether a second
 * exchange gives it up. Answers arrive through coroutines, so the tests run the event loop until
 * the cubit's state or its finished signal shows the outcome.
 */
#include "app/features/account/account_form.h"
#include "app/features/account/account_sheet_cubit.h"
#include "app/features/account/forgot_password_cubit.h"
#include "domain/features/account/account_session_use_cases.h"

#include "tests/fakes/fake_keycloak_auth_service.h"
#include "tests/fakes/fake_server_repo.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QSignalSpy>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

class AccountSheetCubitTest : public testing::Test
{
protected:
    // Both use cases share one fake server, so the plain exchange and the discarding one land in
    // the same list in the order they were made.
    std::unique_ptr<AccountSheetCubit> make(AccountMode mode)
    {
        AccountSheetServices services;
        services.auth = m_auth;
        services.login = std::make_shared<LoginServerUseCase>(m_server);
        services.discardAndLogin = std::make_shared<DiscardParkedAccountAndLoginUseCase>(m_server);
        services.language = "en";
        services.confirmAccountSwitch = [this](std::string label,
                                               std::int64_t count) -> QCoro::Task<bool> {
            // The question is recorded before it is answered, and m_discard is read at that
            // moment, so a test can change the answer between two submits.
            m_asked.emplace_back(label, count);
            co_return m_discard;
        };
        return std::make_unique<AccountSheetCubit>(mode, std::move(services));
    }

    std::shared_ptr<FakeKeycloakAuthService> m_auth = std::make_shared<FakeKeycloakAuthService>();
    std::shared_ptr<FakeServerRepo> m_server = std::make_shared<FakeServerRepo>();
    // The label and count of each question asked about a parked account.
    std::vector<std::pair<std::string, std::int64_t>> m_asked;
    bool m_discard = false;
};

ServerAuthSession accountSession()
{
    ServerAuthSession out;
    out.token = "cloud";
    out.userId = "u1";
    return out;
}

} // namespace

TEST(AccountForm, FieldRulesGiveTheirKeys)
{
    using I = AccountFieldIssue;
    struct Case
    {
        const char *text;
        // The expected issue per rule, in this order; an empty optional means the text is
        // accepted.
        std::optional<I> name, email, signInPassword, signUpPassword;
    };
    const Case cases[] = {
        {"", I::displayNameTooShort, I::emailRequired, I::passwordRequired, I::passwordRequired},
        {" a ", I::displayNameTooShort, I::emailInvalid, {}, I::passwordTooShort},
        {"ab", {}, I::emailInvalid, {}, I::passwordTooShort},
        {"abc1234", {}, I::emailInvalid, {}, I::passwordTooShort},
        {"abcdefgh", {}, I::emailInvalid, {}, I::passwordWeak},
        {"12345678", {}, I::emailInvalid, {}, I::passwordWeak},
        {"äöüßäöü1", {}, I::emailInvalid, {}, I::passwordWeak},
        {"abcdefg1", {}, I::emailInvalid, {}, {}},
        {"   ", I::displayNameTooShort, I::emailRequired, {}, I::passwordTooShort},
        {" anna@club.de ", {}, {}, {}, I::passwordWeak},
        {"anna@club", {}, I::emailInvalid, {}, I::passwordWeak},
        {"an na@club.de", {}, I::emailInvalid, {}, I::passwordWeak},
        {"a@b@c.de", {}, I::emailInvalid, {}, I::passwordWeak},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        const QString text = QString::fromUtf8(c.text);
        EXPECT_EQ(displayNameIssue(text), c.name);
        EXPECT_EQ(emailIssue(text), c.email);
        // Signing in only asks for a password that is not empty, since an existing one may be
        // older or looser than the sign-up rules.
        EXPECT_EQ(passwordIssue(text, AccountMode::signIn), c.signInPassword);
        EXPECT_EQ(passwordIssue(text, AccountMode::signUp), c.signUpPassword);
    }
}

TEST_F(AccountSheetCubitTest, AnInvalidFormSendsNothingAndShowsItsMessages)
{
    auto cubit = make(AccountMode::signIn);
    EXPECT_EQ(cubit->emailError(), QString()) << "no message before the first attempt";
    cubit->submit();
    EXPECT_EQ(cubit->emailError(), QStringLiteral("Email required"));
    EXPECT_EQ(cubit->passwordError(), QStringLiteral("Password"));
    EXPECT_FALSE(cubit->state().running);

    // Sign-up: valid fields but no terms, then a one-letter name.
    cubit->setSignUpMode(true);
    cubit->setDisplayName(QStringLiteral("Jo"));
    cubit->setEmail(QStringLiteral("jo@club.de"));
    cubit->setPassword(QStringLiteral("secret12"));
    // The three fields are valid here, so the missing consent alone stops the form.
    cubit->submit();
    EXPECT_TRUE(cubit->termsMissing());
    cubit->setTermsAccepted(true);
    // Trimmed, this is one character and below the minimum of two.
    cubit->setDisplayName(QStringLiteral(" J "));
    cubit->submit();
    EXPECT_EQ(cubit->displayNameError(), QStringLiteral("Name must be at least 2 characters"));
    // Neither list has an entry after three submits, so each was stopped before the identity
    // service.
    EXPECT_TRUE(m_auth->calls.empty());
    EXPECT_TRUE(m_server->exchanges.empty());
}

TEST_F(AccountSheetCubitTest, SignUpSendsTrimmedFieldsAndTheLanguageThenExchanges)
{
    m_server->exchangeAnswer = [](const std::string &, bool) { return accountSession(); };
    auto cubit = make(AccountMode::signUp);
    // The spy is connected before the submit, so the signal cannot be missed.
    QSignalSpy finished(cubit.get(), &AccountSheetCubit::finished);
    cubit->setDisplayName(QStringLiteral("  Jo Coach "));
    cubit->setEmail(QStringLiteral(" Jo@Club.de "));
    cubit->setPassword(QStringLiteral(" secret12"));
    cubit->setTermsAccepted(true);
    cubit->submit();
    ASSERT_TRUE(runUntil([&] { return finished.count() == 1; }, 5s));
    EXPECT_TRUE(finished.at(0).at(0).toBool());
    ASSERT_EQ(m_auth->calls.size(), 1u);
    EXPECT_EQ(m_auth->calls[0].operation, "signUpAndLogin");
    // The name and email lose their outer spaces while the email keeps its capitals. The password
    // goes out with its leading space, as trimming it would change the secret.
    EXPECT_EQ(m_auth->calls[0].arguments,
              (std::vector<std::string>{"Jo Coach", "Jo@Club.de", "en", " secret12"}));
    ASSERT_EQ(m_server->exchanges.size(), 1u);
    // The token of the sign-up is exchanged, with false for not discarding a parked account.
    EXPECT_EQ(m_server->exchanges[0], std::make_pair(std::string("kc_token_new"), false));
}

TEST_F(AccountSheetCubitTest, FailuresShowTheirTextsAndATakenEmailSwitchesToSignIn)
{
    struct Case
    {
        Failure failure;
        AccountMode mode;
        QString text;
    };
    // Field texts are joined by line breaks across the fields, and a validation failure without
    // any falls back to the general sign-up text. An unreachable identity service and a network
    // failure share one text; an unknown failure is worded by the mode.
    const Case cases[] = {
        {Failure::emailTaken(), AccountMode::signUp,
         QStringLiteral("This email is already registered. Switch to \"Sign in\".")},
        {Failure::validation({{"email", {"taken?"}}, {"password", {"too weak", "too short"}}}),
         AccountMode::signUp, QStringLiteral("taken?\ntoo weak\ntoo short")},
        {Failure::validation(), AccountMode::signUp, QStringLiteral("Sign-up failed.")},
        {Failure::rateLimited(), AccountMode::signIn,
         QStringLiteral("Too many attempts. Please try again in a few minutes.")},
        {Failure::keycloakUnreachable(), AccountMode::signIn,
         QStringLiteral("Account service unavailable. Please try again.")},
        {Failure::network(), AccountMode::signUp,
         QStringLiteral("Account service unavailable. Please try again.")},
        {Failure::invalidCredentials(), AccountMode::signIn,
         QStringLiteral("Email or password is wrong")},
        {Failure::unknown(), AccountMode::signIn, QStringLiteral("Sign-in failed.")},
        {Failure::unknown(), AccountMode::signUp, QStringLiteral("Sign-up failed.")},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        // Both answers are set, so the row's mode alone decides which call meets the failure.
        m_auth->signInAnswer = c.failure;
        m_auth->signUpAnswer = c.failure;
        // A new cubit per row keeps an earlier error or a switched mode out of the next one.
        auto cubit = make(c.mode);
        cubit->setDisplayName(QStringLiteral("Jo"));
        cubit->setEmail(QStringLiteral("jo@club.de"));
        cubit->setPassword(QStringLiteral("secret12"));
        cubit->setTermsAccepted(true);
        cubit->submit();
        ASSERT_TRUE(runUntil([&] { return !cubit->state().running; }, 5s));
        EXPECT_EQ(cubit->errorText(), c.text);
        const bool taken = c.failure.kind() == FailureKind::EmailTaken;
        // Only the taken email changes the mode. In every row the email and password stay, so the
        // user can try again without typing.
        EXPECT_EQ(cubit->state().mode, taken ? AccountMode::signIn : c.mode);
        EXPECT_EQ(cubit->state().email, QStringLiteral("jo@club.de"));
        EXPECT_EQ(cubit->state().password, QStringLiteral("secret12"));
    }
    // A failure at the identity service ends the attempt before the server is asked.
    EXPECT_TRUE(m_server->exchanges.empty());
}

TEST_F(AccountSheetCubitTest, AParkedAccountIsKeptOrGivenUpAsTheUserAnswers)
{
    // The server refuses as long as the flag is false and names the owner and the count, which the
    // question then repeats.
    m_server->exchangeAnswer = [](const std::string &, bool discard) -> Result<ServerAuthSession> {
        if (!discard)
            return Failure::parkedAccountChanges("Anna", 5);
        return accountSession();
    };
    auto cubit = make(AccountMode::signIn);
    QSignalSpy finished(cubit.get(), &AccountSheetCubit::finished);
    cubit->setEmail(QStringLiteral("jo@club.de"));
    cubit->setPassword(QStringLiteral("x"));
    cubit->submit();
    ASSERT_TRUE(runUntil([&] { return !cubit->errorText().isEmpty(); }, 5s));
    EXPECT_EQ(cubit->errorText(),
              QStringLiteral("The changes stay stored for Anna. Sign in with that account to "
                             "upload them."));
    EXPECT_EQ(m_asked, (std::vector<std::pair<std::string, std::int64_t>>{{"Anna", 5}}));
    // Keeping the changes leaves the sheet open with a text, so it must not report an end.
    EXPECT_EQ(finished.count(), 0);

    // Signing in again asks again; this time the changes go.
    m_discard = true;
    cubit->submit();
    ASSERT_TRUE(runUntil([&] { return finished.count() == 1; }, 5s));
    EXPECT_EQ(m_asked.size(), 2u);
    // The first submit made one exchange. The second made two: a plain one that was refused again,
    // then one with the discard flag, using the same token.
    ASSERT_EQ(m_server->exchanges.size(), 3u);
    EXPECT_EQ(m_server->exchanges[2], std::make_pair(std::string("kc_token"), true));
}

TEST_F(AccountSheetCubitTest, AClosedSheetDropsALateAnswer)
{
    auto cubit = make(AccountMode::signIn);
    QSignalSpy finished(cubit.get(), &AccountSheetCubit::finished);
    // The sheet is closed from inside the exchange, so the successful answer is certain to come
    // after the close.
    m_server->exchangeAnswer = [&](const std::string &, bool) {
        cubit->close();
        return accountSession();
    };
    cubit->setEmail(QStringLiteral("jo@club.de"));
    cubit->setPassword(QStringLiteral("x"));
    cubit->submit();
    ASSERT_TRUE(runUntil([&] { return !m_server->exchanges.empty(); }, 5s));
    // One more turn of the event loop lets a continuation still waiting run; without it a wrongly
    // sent signal could be missed.
    QCoreApplication::processEvents();
    EXPECT_EQ(finished.count(), 0);
}

TEST(ForgotPasswordCubit, AnEmptyOrBadAddressSendsNothingAndFailuresKeepTheForm)
{
    auto auth = std::make_shared<FakeKeycloakAuthService>();
    ForgotPasswordCubit cubit(QString(), auth);
    // Without an address to start from, the field asks for the focus; the prefilled cubit at the
    // end does not.
    EXPECT_TRUE(cubit.focusEmail());
    cubit.submit();
    EXPECT_EQ(cubit.emailError(), QStringLiteral("Please enter your email address."));
    cubit.setEmail(QStringLiteral("jo@club"));
    // After the first attempt the message follows the text as it changes, without another submit.
    EXPECT_EQ(cubit.emailError(), QStringLiteral("That doesn't look like a valid email address."));
    cubit.submit();
    EXPECT_TRUE(auth->calls.empty());

    auth->resetAnswer = Failure::rateLimited();
    cubit.setEmail(QStringLiteral(" Jo@Club.de "));
    cubit.submit();
    ASSERT_TRUE(runUntil([&] { return !cubit.running(); }, 5s));
    EXPECT_FALSE(cubit.sent());
    EXPECT_EQ(cubit.errorText(), QStringLiteral("You've requested several reset emails recently. "
                                                "Wait a few minutes and try again."));
    ASSERT_EQ(auth->calls.size(), 1u);
    // Sent trimmed with its capitals kept. The single call also shows that the two invalid submits
    // sent nothing.
    EXPECT_EQ(auth->calls[0].arguments, std::vector<std::string>{"Jo@Club.de"});

    auth->resetAnswer = Result<void>{};
    // The address is not set again: the failure kept it, and the success clears the error text.
    cubit.submit();
    ASSERT_TRUE(runUntil([&] { return cubit.sent(); }, 5s));
    EXPECT_EQ(cubit.errorText(), QString());
    ForgotPasswordCubit prefilled(QStringLiteral("jo@club.de"), auth);
    EXPECT_FALSE(prefilled.focusEmail());
}
