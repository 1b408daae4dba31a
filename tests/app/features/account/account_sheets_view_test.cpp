/*
 * Drives the account, forgot-password and parked-account sheets in an offscreen window with real
 * clicks and keys, and compares the shown texts in German and English. The fixture wires the
 * sheets to fakes through callbacks that read its members when called, so a test sets answers,
 * language or a real identity client first and then calls open. From there input goes through the
 * QML items, while checks read the items, the cubit behind them and the calls the fakes recorded.
 * The sheet's final answer lands in m_result. Screenshots are taken along the way for chosen
 * states.
 */
#include "app/features/account/account_sheet_cubit.h"
#include "app/features/account/account_sheets.h"
#include "app/features/account/forgot_password_cubit.h"
#include "app/features/account/parked_account_dialogs.h"
#include "app/shared/l10n/app_translator.h"
#include "core/config/app_config.h"
#include "data/services/identity/keycloak_auth_service_impl.h"
#include "domain/features/account/account_session_use_cases.h"

#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_identity_server.h"
#include "tests/fakes/fake_keycloak_auth_service.h"
#include "tests/fakes/fake_server_repo.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// The smallest session the exchange can answer with: a token and a user.
ServerAuthSession signedIn()
{
    ServerAuthSession out;
    out.token = "cloud";
    out.userId = "u1";
    return out;
}

/// The account sheets offscreen over real containers wired to a scripted identity client and
/// a scripted sign-in exchange.
class AccountSheetsViewTest : public testing::Test, protected KeyedWindowSteps
{
protected:
    AccountSheetsViewTest() : KeyedWindowSteps(120ms) {}

    void SetUp() override
    {
        // The graphics API has to be chosen before the first window is created. The software
        // renderer needs no GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        // The texts are looked up on each call instead of being kept, so the dialogs follow a
        // language set later by open.
        m_dialogs = std::make_unique<ParkedAccountDialogs>(
            [this] { return &AppTranslator::of(m_engine).localizations(); });
        m_sheets = std::make_unique<AccountSheets>(
            [this] {
                // Built when the sheets ask for them. A test can therefore set m_realAuth after
                // SetUp, and m_language is the one open has just stored.
                AccountSheetsServices services;
                services.auth = m_realAuth ? m_realAuth : m_auth;
                services.login = std::make_shared<LoginServerUseCase>(m_server);
                services.discardAndLogin =
                    std::make_shared<DiscardParkedAccountAndLoginUseCase>(m_server);
                services.language = m_language;
                return services;
            },
            m_dialogs.get(), [this](const std::string &location) { m_pushed.push_back(location); });
    }
    void TearDown() override
    {
        // The window goes first because its items are bound to the sheets, and the sheets go
        // before the dialogs they hold a pointer to. Events still queued then run while the engine
        // and the fakes exist.
        closeTestWindow(m_window);
        m_sheets.reset();
        m_dialogs.reset();
        QCoreApplication::processEvents();
    }
    // Gives the inherited steps the window to act on; it is null until open has created one.
    QQuickWindow *window() const override { return m_window.get(); }

    /// The window with the sheets' layer, the sheet opened on `mode`.
    void open(const char *language, bool dark, AccountMode mode)
    {
        // A test may call this repeatedly, so the previous window and a sheet still open are
        // removed first.
        closeTestWindow(m_window);
        m_sheets->dismissAccountSheet();
        // Stored next to the translator's language because it is also sent with a sign-up.
        m_language = language;
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        m_window = createTestWindow(
            m_engine,
            {"account_sheets_view_test", 800, 720, "AccountSheets sheets",
             " Rectangle { anchors.fill: parent; color: host.Theme.current.background }\n"
             " AccountSheetsLayer { anchors.fill: parent; sheets: host.sheets; "
             " }"},
            {{"sheets", QVariant::fromValue(m_sheets.get())}, {"dark", dark}});
        ASSERT_TRUE(m_window);
        // Cleared after the dismissal above, which can answer false for the previous sheet, and
        // before the new sheet can answer.
        m_result.reset();
        // The sheets are the context object, so the callback is not run once they are destroyed.
        QCoro::connect(m_sheets->show(mode), m_sheets.get(),
                       [this](bool result) { m_result = result; });
        ASSERT_TRUE(runUntil([&] { return shows(QStringLiteral("login.account_sheet")); }, 3s));
        // The sheet counts as shown before it has come to rest; the pause comes before the first
        // click or screenshot.
        QTest::qWait(250);
    }
    // Clicks the field for focus, then sends one key event per character. The event carries the
    // text itself with an unknown key code, so "@" or "ü" needs no keyboard layout. An empty text
    // only clicks. Text already in the field is not cleared.
    void type(const QString &key, const QString &text)
    {
        click(key);
        for (const QChar c : text)
            QTest::sendKeyEvent(QTest::Click, m_window.get(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
        QTest::qWait(30);
    }
    /// Fills the sign-up form of Jo, accepts the terms, sends it and waits for the error shown.
    void signUpAsJoUntilAnError()
    {
        type(QStringLiteral("login.account_sheet.display_name_field"), QStringLiteral("Jo Coach"));
        type(QStringLiteral("login.account_sheet.email_field"), QStringLiteral("jo@club.de"));
        type(QStringLiteral("login.account_sheet.password_field"), QStringLiteral("secret12"));
        click(QStringLiteral("login.account_sheet.tc_checkbox"));
        click(QStringLiteral("login.account_sheet.submit_button"));
        // A failed ASSERT leaves only this helper, which is why its callers wrap it in
        // ASSERT_NO_FATAL_FAILURE.
        ASSERT_TRUE(runUntil([&] { return !sheet().errorText().isEmpty(); }, 5s));
        QTest::qWait(100);
    }
    // Gives an empty string for an item that is absent or hidden, so expecting an empty text means
    // that no message can be seen.
    QString textOf(const QString &key) const
    {
        auto *found = item(key);
        return found && found->isVisible() ? found->property("text").toString() : QString();
    }
    void shoot(const char *name, const char *language, bool dark)
    {
        // For example, account_sheet_sign_up with "de" and dark gives
        // account_sheet_sign_up_de_dark.
        screenshot(QStringLiteral("%1_%2_%3")
                       .arg(QString::fromLatin1(name), language, dark ? "dark" : "light"));
    }
    // Dereferences the current cubit, so it may only be called while the account sheet is open.
    AccountSheetCubit &sheet() const { return *m_sheets->accountSheet(); }

    QQmlEngine m_engine;
    std::shared_ptr<FakeKeycloakAuthService> m_auth = std::make_shared<FakeKeycloakAuthService>();
    std::shared_ptr<FakeServerRepo> m_server = std::make_shared<FakeServerRepo>();
    /// The real identity client, when a test talks to the fake peers on 127.0.0.1.
    std::shared_ptr<KeycloakAuthService> m_realAuth;
    std::string m_language = "de";
    // The routes the sheets asked to open, in order.
    std::vector<std::string> m_pushed;
    std::unique_ptr<ParkedAccountDialogs> m_dialogs;
    std::unique_ptr<AccountSheets> m_sheets;
    // Empty while the sheet is open, true after a sign-in and false after a dismissal.
    std::optional<bool> m_result;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(AccountSheetsViewTest, FieldMessagesFollowTheRulesInBothLanguages)
{
    struct Case
    {
        AccountMode mode;
        const char *name;
        const char *email;
        const char *password;
        // German, then English; empty for no message.
        const char *nameMessage[2];
        const char *emailMessage[2];
        const char *passwordMessage[2];
    };
    // The second row breaks every field rule at once: a one-letter name, a domain without a dot
    // and a password of seven characters. The third has eight letters but no digit, so only the
    // password is refused.
    const Case cases[] = {
        {AccountMode::signIn,
         "",
         "",
         "",
         {"", ""},
         {"E-Mail erforderlich", "Email required"},
         {"Passwort", "Password"}},
        {AccountMode::signUp,
         "J",
         "jo@club",
         "abc1234",
         {"Name muss mindestens 2 Zeichen lang sein", "Name must be at least 2 characters"},
         {"E-Mail ungültig", "Email is invalid"},
         {"Passwort muss mindestens 8 Zeichen lang sein",
          "Password must be at least 8 characters"}},
        {AccountMode::signUp,
         "Jo",
         "jo@club.de",
         "abcdefgh",
         {"", ""},
         {"", ""},
         {"Passwort braucht mindestens 1 Buchstaben und 1 Ziffer",
          "Password needs at least 1 letter and 1 digit"}},
        // Every field right, the terms not accepted: only the terms line, and nothing is sent.
        {AccountMode::signUp, " Jo ", "jo@club.de", "abcdefg1", {"", ""}, {"", ""}, {"", ""}},
    };
    int row = 0;
    for (const auto &c : cases) {
        for (const int lang : {0, 1}) {
            const char *language = lang == 0 ? "de" : "en";
            SCOPED_TRACE(std::to_string(row) + " " + language);
            open(language, false, c.mode);
            // The name field exists only in sign-up mode, so the name of a sign-in row is not
            // used.
            if (c.mode == AccountMode::signUp)
                type(QStringLiteral("login.account_sheet.display_name_field"),
                     QString::fromUtf8(c.name));
            type(QStringLiteral("login.account_sheet.email_field"), QString::fromUtf8(c.email));
            type(QStringLiteral("login.account_sheet.password_field"),
                 QString::fromUtf8(c.password));
            click(QStringLiteral("login.account_sheet.submit_button"));
            EXPECT_EQ(textOf(QStringLiteral("login.account_sheet.display_name_field.message")),
                      QString::fromUtf8(c.nameMessage[lang]));
            EXPECT_EQ(textOf(QStringLiteral("login.account_sheet.email_field.message")),
                      QString::fromUtf8(c.emailMessage[lang]));
            // The last row expects no password message and skips this check; the other rows
            // compare the text.
            if (c.mode == AccountMode::signIn || c.passwordMessage[lang][0] != 0) {
                EXPECT_EQ(textOf(QStringLiteral("login.account_sheet.password_field.message")),
                          QString::fromUtf8(c.passwordMessage[lang]));
            }
            if (c.mode == AccountMode::signUp) {
                // No row ticks the terms, so each sign-up row must show this line.
                EXPECT_TRUE(shows(QStringLiteral("login.account_sheet.tc_error")));
            }
            // Only the first two rows are photographed, one per mode. The others differ from them
            // just in their messages.
            if (row < 2)
                shoot(row == 0 ? "account_sheet_sign_in_invalid" : "account_sheet_sign_up_invalid",
                      language, false);
        }
        ++row;
    }
    // The fake lives through all rounds, so this covers four rows in two languages, eight submits
    // in all.
    EXPECT_TRUE(m_auth->calls.empty()) << "an invalid form sends nothing";
}

TEST_F(AccountSheetsViewTest, TheSheetsInBothThemes)
{
    for (const char *language : {"de", "en"}) {
        for (const bool dark : {false, true}) {
            SCOPED_TRACE(std::string(language) + (dark ? " dark" : " light"));
            // Each round starts in sign-up mode and moves on by clicks to sign-in and then to the
            // reset form, so the three screenshots also test the way between them.
            open(language, dark, AccountMode::signUp);
            EXPECT_TRUE(shows(QStringLiteral("login.account_sheet.display_name_field")));
            EXPECT_TRUE(shows(QStringLiteral("login.account_sheet.tc_checkbox")));
            // The reset link belongs to signing in and must be gone while a new account is made.
            EXPECT_FALSE(shows(QStringLiteral("login.account_sheet.forgot_password_link")));
            shoot("account_sheet_sign_up", language, dark);
            click(QStringLiteral("login.account_sheet.mode_tabs.sign_in"));
            EXPECT_FALSE(shows(QStringLiteral("login.account_sheet.display_name_field")));
            EXPECT_TRUE(shows(QStringLiteral("login.account_sheet.forgot_password_link")));
            shoot("account_sheet_sign_in", language, dark);
            click(QStringLiteral("login.account_sheet.forgot_password_link"));
            // The reset form has to be there before its screenshot; an ASSERT ends the test
            // instead of saving a picture of something else.
            ASSERT_TRUE(shows(QStringLiteral("login.forgot_password.send_button")));
            shoot("forgot_password_sheet", language, dark);
        }
    }
}

TEST_F(AccountSheetsViewTest, ATakenEmailShowsItsTextAndSwitchesToSignIn)
{
    // Set before the sheet is opened and sent, so the first sign-up already meets the refusal.
    m_auth->signUpAnswer = Failure::emailTaken();
    open("de", false, AccountMode::signUp);
    ASSERT_NO_FATAL_FAILURE(signUpAsJoUntilAnError());
    EXPECT_EQ(textOf(QStringLiteral("login.account_sheet.error")).isEmpty(), false);
    EXPECT_EQ(sheet().errorText(),
              QStringLiteral("Diese E-Mail ist bereits vergeben. Wechsle zu „Anmelden“."));
    // The mode has changed while the error text is still there, so the switch must not clear it.
    EXPECT_FALSE(sheet().signUpMode());
    EXPECT_TRUE(shows(QStringLiteral("login.account_sheet.forgot_password_link")));
    EXPECT_EQ(sheet().email(), QStringLiteral("jo@club.de"));
    ASSERT_EQ(m_auth->calls.size(), 1u);
    // The arguments are name, email, language and password, so index 2 is the language the sheet
    // was opened in.
    EXPECT_EQ(m_auth->calls[0].arguments[2], "de");
    shoot("account_sheet_email_taken", "de", false);

    // Signing in from there goes through with the same fields.
    m_server->exchangeAnswer = [](const std::string &, bool) { return signedIn(); };
    // Nothing is typed again: the email and password survived the switch, and only the operation
    // differs.
    click(QStringLiteral("login.account_sheet.submit_button"));
    ASSERT_TRUE(runUntil([&] { return m_result.has_value(); }, 5s));
    EXPECT_TRUE(*m_result);
    EXPECT_EQ(m_auth->calls.back().operation, "loginWithPassword");
}

TEST_F(AccountSheetsViewTest, AParkedAccountIsKeptOrDiscardedWithItsCountInTheText)
{
    struct Case
    {
        std::int64_t count;
        // Beginnings of the two dialog texts, German first and then English. They are compared
        // with startsWith, so the rest of each text is free.
        const char *switchStart[2];
        const char *discardStart[2];
    };
    // The count selects the wording. With 0 the number is unknown to the reader and left out, with
    // 1 the singular is used, and with 5 the number is named. The confirmation leaves the number
    // out for 1 as well.
    const Case cases[] = {
        {0,
         {"Auf diesem Gerät liegen Änderungen von Anna, die noch nicht hochgeladen wurden.",
          "This device keeps changes of Anna that were not uploaded yet."},
         {"Die nicht hochgeladenen Änderungen von Anna werden endgültig",
          "The changes of Anna that were not uploaded will be deleted"}},
        {1,
         {"Auf diesem Gerät liegt 1 Änderung von Anna, die noch nicht hochgeladen wurde.",
          "This device keeps 1 change of Anna that was not uploaded yet."},
         {"Die nicht hochgeladene Änderung von Anna wird endgültig",
          "The change of Anna that was not uploaded will be deleted"}},
        {5,
         {"Auf diesem Gerät liegen 5 Änderungen von Anna, die noch nicht hochgeladen wurden.",
          "This device keeps 5 changes of Anna that were not uploaded yet."},
         {"Die 5 nicht hochgeladenen Änderungen von Anna werden endgültig",
          "The 5 changes of Anna that were not uploaded will be deleted"}},
    };
    for (const auto &c : cases) {
        for (const int lang : {0, 1}) {
            const char *language = lang == 0 ? "de" : "en";
            SCOPED_TRACE(std::to_string(c.count) + " " + language);
            // The fake server is shared by all rounds. Emptying its list makes the last entry
            // checked below belong to this round.
            m_server->exchanges.clear();
            m_server->exchangeAnswer =
                [count = c.count](const std::string &, bool discard) -> Result<ServerAuthSession> {
                // The plain exchange is refused every time, so each of the three submits below
                // brings up the switch dialog again.
                if (!discard)
                    return Failure::parkedAccountChanges("Anna", count);
                return signedIn();
            };
            open(language, false, AccountMode::signIn);
            type(QStringLiteral("login.account_sheet.email_field"), QStringLiteral("jo@club.de"));
            // Two characters are enough here, as the length rule applies to sign-up only.
            type(QStringLiteral("login.account_sheet.password_field"), QStringLiteral("pw"));
            click(QStringLiteral("login.account_sheet.submit_button"));

            // Keep: the sheet stays with the stay-stored text.
            ASSERT_TRUE(runUntil(
                [&] {
                    return shows(QStringLiteral("login.parked_account.switch_dialog.keep_button"));
                },
                3s));
            // The actual text is added to the failure message, because a failed startsWith alone
            // would only report false.
            EXPECT_TRUE(textOf(QStringLiteral("login.parked_account.switch_dialog.body"))
                            .startsWith(QString::fromUtf8(c.switchStart[lang])))
                << textOf(QStringLiteral("login.parked_account.switch_dialog.body")).toStdString();
            if (c.count == 5)
                shoot("parked_account_switch_dialog", language, false);
            click(QStringLiteral("login.parked_account.switch_dialog.keep_button"));
            // Keeping the changes ends in a text on the open sheet and not in an answer.
            ASSERT_TRUE(runUntil([&] { return !sheet().errorText().isEmpty(); }, 3s));
            EXPECT_EQ(sheet().errorText(),
                      lang == 0 ? QStringLiteral("Die Änderungen bleiben für Anna gespeichert. "
                                                 "Melde dich mit diesem Konto an, um sie "
                                                 "hochzuladen.")
                                : QStringLiteral("The changes stay stored for Anna. Sign in with "
                                                 "that account to upload them."));

            // Delete, then cancel the confirmation: still kept.
            click(QStringLiteral("login.account_sheet.submit_button"));
            // The dialog appears only after the exchange has been refused, so the tap waits for
            // its button.
            tapWhenShown(*m_window,
                         QStringLiteral("login.parked_account.switch_dialog.discard_button"));
            ASSERT_TRUE(runUntil(
                [&] {
                    return shows(QStringLiteral(
                        "login.parked_account.discard_confirm_dialog.cancel_button"));
                },
                3s));
            EXPECT_TRUE(textOf(QStringLiteral("login.parked_account.discard_confirm_dialog.body"))
                            .startsWith(QString::fromUtf8(c.discardStart[lang])))
                << textOf(QStringLiteral("login.parked_account.discard_confirm_dialog.body"))
                       .toStdString();
            if (c.count == 5)
                shoot("parked_account_discard_dialog", language, false);
            click(QStringLiteral("login.parked_account.discard_confirm_dialog.cancel_button"));
            ASSERT_TRUE(runUntil([&] { return !sheet().errorText().isEmpty(); }, 3s));
            // Backing out of the confirmation counts as keeping: the sheet stays open and has
            // given no answer.
            EXPECT_FALSE(m_result.has_value());

            // Delete and confirm: signed in with the parked account given up.
            click(QStringLiteral("login.account_sheet.submit_button"));
            tapWhenShown(*m_window,
                         QStringLiteral("login.parked_account.switch_dialog.discard_button"));
            // Deleting takes two dialogs, and the exchange that discards starts only after the
            // second one is confirmed.
            tapWhenShown(
                *m_window,
                QStringLiteral("login.parked_account.discard_confirm_dialog.confirm_button"));
            ASSERT_TRUE(runUntil([&] { return m_result.has_value(); }, 5s));
            EXPECT_TRUE(*m_result);
            ASSERT_FALSE(m_server->exchanges.empty());
            // The second half of a recorded exchange is its discard flag, so the parked account
            // was given up by the last call and not by an earlier one.
            EXPECT_TRUE(m_server->exchanges.back().second);
        }
    }
}

TEST_F(AccountSheetsViewTest, AnEmptyResetFormShowsItsMessageAndSendsNothing)
{
    for (const int lang : {0, 1}) {
        const char *language = lang == 0 ? "de" : "en";
        SCOPED_TRACE(language);
        // The fake is shared by both languages; without this the second round would start with the
        // call of the first.
        m_auth->calls.clear();
        open(language, false, AccountMode::signIn);
        click(QStringLiteral("login.account_sheet.forgot_password_link"));
        ASSERT_TRUE(runUntil(
            [&] { return shows(QStringLiteral("login.forgot_password.send_button")); }, 3s));
        click(QStringLiteral("login.forgot_password.send_button"));
        EXPECT_EQ(textOf(QStringLiteral("login.forgot_password.email_field.message")),
                  lang == 0 ? QStringLiteral("Bitte gib deine E-Mail-Adresse ein.")
                            : QStringLiteral("Please enter your email address."));
        // Checked right after the message, so the empty form is known to have stopped before the
        // service.
        EXPECT_TRUE(m_auth->calls.empty());
        shoot("forgot_password_empty", language, false);

        // Spaces around the address do not make it invalid, so this attempt is sent.
        type(QStringLiteral("login.forgot_password.email_field"), QStringLiteral(" Jo@Club.de "));
        click(QStringLiteral("login.forgot_password.send_button"));
        ASSERT_TRUE(runUntil(
            [&] { return shows(QStringLiteral("login.forgot_password.close_button")); }, 3s));
        // Exactly one call: the empty attempt before it added none.
        ASSERT_EQ(m_auth->calls.size(), 1u);
        EXPECT_EQ(m_auth->calls[0].operation, "requestPasswordReset");
        shoot("forgot_password_sent", language, false);
        click(QStringLiteral("login.forgot_password.close_button"));
        // Closing drops the reset form's cubit and leaves the sheet it was opened from.
        EXPECT_EQ(m_sheets->forgotPassword(), nullptr);
        EXPECT_NE(m_sheets->accountSheet(), nullptr) << "the account sheet stays below";
    }
}

TEST_F(AccountSheetsViewTest, TheTermsLinkOpensTheLegalDocumentAndEscapeDismisses)
{
    open("de", false, AccountMode::signUp);
    m_sheets->openLegalDocument(QStringLiteral("terms"));
    m_sheets->openLegalDocument(QStringLiteral("../x"));
    // Two documents were asked for and one route was pushed: the id with a path in it must not
    // become part of a location.
    EXPECT_EQ(m_pushed, std::vector<std::string>{"/settings/legal/terms"});
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return m_result.has_value(); }, 3s));
    // Escape is an answer too: the waiting caller gets false instead of being left without a
    // result.
    EXPECT_FALSE(*m_result);
}

TEST_F(AccountSheetsViewTest, ATakenAddressAtTheCloudLeadsToASignInAtTheIdentityServer)
{
    FakeIdentityServer identity;
    // The identity server knows this user with the password typed below, so the later sign-in can
    // succeed although the sign-up is refused.
    identity.addUser("jo@club.de", {"secret12", "u-jo", "jo@club.de"});
    FakeHttpPeer cloud;
    // The cloud's 409 with this error code has to arrive at the sheet as the taken-email failure.
    cloud.scriptJson("/api/v1/auth/sign-up", 409, R"({"error":"email_taken"})");
    AppConfig config;
    config.identityBaseUrl = identity.baseUrl();
    config.apiBaseUrl = cloud.baseUrl();
    // Set before open, because the sheets read it when they ask for their services. From here on
    // the requests go over HTTP to the two local peers.
    m_realAuth = std::make_shared<KeycloakAuthServiceImpl>(config);
    std::vector<std::string> exchanged;
    m_server->exchangeAnswer = [&](const std::string &token, bool) {
        // Keeps each token that reaches the exchange, to be compared with what the identity server
        // issued.
        exchanged.push_back(token);
        return signedIn();
    };

    open("en", false, AccountMode::signUp);
    type(QStringLiteral("login.account_sheet.display_name_field"), QStringLiteral("Jo"));
    type(QStringLiteral("login.account_sheet.email_field"), QStringLiteral("jo@club.de"));
    type(QStringLiteral("login.account_sheet.password_field"), QStringLiteral("secret12"));
    click(QStringLiteral("login.account_sheet.tc_checkbox"));
    click(QStringLiteral("login.account_sheet.submit_button"));
    ASSERT_TRUE(runUntil([&] { return !sheet().errorText().isEmpty(); }, 5s));
    EXPECT_EQ(sheet().errorText(),
              QStringLiteral("This email is already registered. Switch to \"Sign in\"."));
    EXPECT_FALSE(sheet().signUpMode());
    ASSERT_EQ(cloud.requestCount("/api/v1/auth/sign-up"), 1);
    // The sign-up is the first request the cloud received, so its body is the one to read.
    const auto sent = nlohmann::json::parse(cloud.requests()[0].body.toStdString());
    EXPECT_EQ(sent.at("locale"), "en") << "the sheet's language goes with the sign-up";
    EXPECT_EQ(sent.at("displayName"), "Jo");
    EXPECT_TRUE(identity.forms().empty()) << "a refused sign-up signs nobody in";

    // The sheet is in sign-in mode by now, so the same button sends the kept fields to the
    // identity server.
    click(QStringLiteral("login.account_sheet.submit_button"));
    ASSERT_TRUE(runUntil([&] { return m_result.has_value(); }, 5s));
    EXPECT_TRUE(*m_result);
    ASSERT_EQ(identity.issued().size(), 1u);
    // The token issued there is the one exchanged, unchanged and only once, which ties the two
    // steps together.
    EXPECT_EQ(exchanged, std::vector<std::string>{identity.issued()[0]});
    EXPECT_EQ(identity.forms()[0].at("username"), "jo@club.de");
}

TEST_F(AccountSheetsViewTest, TheServersFieldErrorsShowInTheServersOrderAndTheFormStays)
{
    FakeIdentityServer identity;
    FakeHttpPeer cloud;
    // Fields out of name order, with a number among the texts and a field that is no list.
    cloud.scriptJson("/api/v1/auth/sign-up", 422,
                     R"({"errors":{"password":["Das Passwort ist zu häufig."],)"
                     R"("email":["Diese Domain nimmt keine Mails an.",7],)"
                     R"("displayName":"zu kurz"}})");
    AppConfig config;
    config.identityBaseUrl = identity.baseUrl();
    config.apiBaseUrl = cloud.baseUrl();
    // One client and one pair of peers serve both rounds; the scripted refusal answers each of
    // them.
    m_realAuth = std::make_shared<KeycloakAuthServiceImpl>(config);

    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        open("de", dark, AccountMode::signUp);
        ASSERT_NO_FATAL_FAILURE(signUpAsJoUntilAnError());
        // The password text comes first because the server sent it first; a container sorted by
        // key would put the email ahead. The number 7 and the displayName, which is a plain string
        // and not a list, are left out. The two remaining texts are joined by a line break.
        EXPECT_EQ(
            sheet().errorText(),
            QStringLiteral("Das Passwort ist zu häufig.\nDiese Domain nimmt keine Mails an."));
        // The label shows the cubit's text unchanged, with both lines.
        EXPECT_EQ(textOf(QStringLiteral("login.account_sheet.error")), sheet().errorText());
        EXPECT_TRUE(sheet().signUpMode()) << "only a taken address switches the tab";
        EXPECT_EQ(sheet().email(), QStringLiteral("jo@club.de"));
        EXPECT_TRUE(identity.forms().empty()) << "a refused sign-up signs nobody in";
        // A refused sign-up leaves the sheet open, so no answer may have been given.
        EXPECT_FALSE(m_result.has_value());
        shoot("account_sheet_sign_up_server_errors", "de", dark);
    }
}

TEST_F(AccountSheetsViewTest, TheDiscardConfirmationOnItsOwnAnswersOnlyTheDeleteButtonWithYes)
{
    // The home page's parked-account panel asks this before a sign-out that deletes the
    // changes; the account sheet stays closed meanwhile.
    enum class Step { confirm, cancel, escape, pressOutside };
    const std::pair<Step, bool> answers[] = {
        {Step::confirm, true},
        {Step::cancel, false},
        {Step::escape, false},
        {Step::pressOutside, false},
    };
    // Opened only to get a window with the sheets' layer in it. The sheet itself is dismissed at
    // once, and its answer is awaited so that it is gone before the dialogs start.
    open("de", true, AccountMode::signIn);
    m_sheets->dismissAccountSheet();
    ASSERT_TRUE(runUntil([&] { return m_result.has_value(); }, 3s));
    for (const auto &[step, expected] : answers) {
        SCOPED_TRACE(static_cast<int>(step));
        // A fresh answer per step. The callback writes to it by reference, so the round waits for
        // the value before the variable goes out of scope.
        std::optional<bool> answer;
        QCoro::connect(m_dialogs->confirmDiscard("Anna", 5), m_dialogs.get(),
                       [&](bool value) { answer = value; });
        const QString confirmKey =
            QStringLiteral("login.parked_account.discard_confirm_dialog.confirm_button");
        ASSERT_TRUE(runUntil([&] { return shows(confirmKey); }, 3s));
        QTest::qWait(150);
        // The confirmation must come up without bringing the account sheet back.
        EXPECT_FALSE(shows(QStringLiteral("login.account_sheet")));
        EXPECT_EQ(textOf(QStringLiteral("login.parked_account.discard_confirm_dialog.body")),
                  QStringLiteral("Die 5 nicht hochgeladenen Änderungen von Anna werden "
                                 "endgültig von diesem Gerät gelöscht. Sie lassen sich nicht "
                                 "wiederherstellen."));
        if (step == Step::confirm) {
            shoot("parked_account_discard_alone", "de", true);
            click(confirmKey);
        } else if (step == Step::cancel) {
            click(QStringLiteral("login.parked_account.discard_confirm_dialog.cancel_button"));
        } else if (step == Step::escape) {
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        } else {
            // A point close to the window's corner, well away from the dialog in the middle.
            QTest::mouseClick(m_window.get(), Qt::LeftButton, {}, QPoint(8, 8));
        }
        ASSERT_TRUE(runUntil([&] { return answer.has_value(); }, 3s));
        EXPECT_EQ(*answer, expected);
        // The next round waits for the same button to appear. A dialog still closing would satisfy
        // that wait too early, so it has to be gone first.
        ASSERT_TRUE(runUntil([&] { return !shows(confirmKey); }, 3s));
    }
    EXPECT_TRUE(m_server->exchanges.empty()) << "the dialog alone signs nobody in or out";
}
