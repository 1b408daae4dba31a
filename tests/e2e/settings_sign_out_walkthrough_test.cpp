/*
 * Drives one signed-in session through a settings round trip, a sign-out and a second sign-in,
 * checking each step against both the shown interface and the state behind it. Taps go to the
 * window by item key, and their effects are then polled for in the settings repository, the auth
 * repository, the simulated cloud and the download directory. The order matters: the first token
 * and the downloaded video must be there before the sign-out, since the later checks are about
 * their being revoked, deleted and replaced.
 */
#include "tests/e2e/demo_walkthrough_fixture.h"

#include <filesystem>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

/// The coach changes the App's look and language in the settings, signs out from the account
/// menu, and signs in again.
class SettingsSignOutWalkthroughTest : public DemoWalkthroughTest
{
protected:
    // Takes the full key of the menu entry. The trigger is tapped first because the entry is
    // looked for in the menu it opens, so the page shown must have the account menu.
    void openUserMenuItem(const QString &item)
    {
        tapWhenShown(*m_window, QStringLiteral("shared.user_menu.trigger"), 10s);
        tapWhenShown(*m_window, item, 5s);
    }
    AppSettings settings() { return m_locator.get<SettingsRepo>()->current(); }
    // Looks at the disk itself, not at what the App believes it holds. With the error_code
    // overload a failed lookup does not throw but returns false, so it counts as no copy held.
    bool downloadedCopyHeld()
    {
        std::error_code failed;
        return std::filesystem::exists(
            std::filesystem::path(m_locator.get<SourceGlobals>()->mediaDownloadDir()) /
                DemoIds::downloadedVideo,
            failed);
    }
};

} // namespace

TEST_F(SettingsSignOutWalkthroughTest, TheCoachChangesTheSettingsSignsOutAndSignsInAgain)
{
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    answerTheLiveDownloadQuestion();
    const auto auth = m_locator.get<AuthStateRepository>();
    ASSERT_TRUE(auth->current().has_value());
    // A copy, taken now because the repository holds no session once signed out; it is compared
    // with the cloud's list and with the second sign-in's token.
    const auto firstToken = auth->current()->session.token;

    // The settings from the account menu: the light look and the English texts, then back.
    openUserMenuItem(QStringLiteral("shared.user_menu.settings_item"));
    ASSERT_TRUE(atLocation(SettingsRoute{}.location(), 5s))
        << m_app->router()->location().toStdString();
    ASSERT_TRUE(runUntilShown(QStringLiteral("settings.hub"), 5s));
    screenshot(QStringLiteral("journey_settings_01_hub"));
    tapWhenShown(*m_window, QStringLiteral("settings.hub.appearance_tile"), 5s);
    ASSERT_TRUE(runUntilShown(QStringLiteral("settings.appearance"), 5s));
    tapWhenShown(*m_window, QStringLiteral("settings.appearance.theme.light"), 5s);
    EXPECT_TRUE(runUntil([&] { return settings().themeMode == ThemeMode::Light; }, 5s));
    tapWhenShown(*m_window, QStringLiteral("settings.appearance.language.en"), 5s);
    EXPECT_TRUE(runUntil([&] { return m_app->language() == QStringLiteral("en"); }, 5s));
    EXPECT_EQ(settings().language, AppLanguage::En);
    screenshot(QStringLiteral("journey_settings_02_appearance_light_en"));
    tapWhenShown(*m_window, QStringLiteral("settings.appearance.language.de"), 5s);
    EXPECT_TRUE(runUntil([&] { return m_app->language() == QStringLiteral("de"); }, 5s));
    screenshot(QStringLiteral("journey_settings_03_appearance_light"));
    tapWhenShown(*m_window, QStringLiteral("settings.appearance.theme.dark"), 5s);
    EXPECT_TRUE(runUntil([&] { return settings().themeMode == ThemeMode::Dark; }, 5s));

    // Signing out from the team page's account menu asks first, and offers to delete the
    // offline videos; the cloud then refuses the App's token.
    m_app->router()->go(QString::fromStdString(EntityRoute{DemoIds::firstTeam}.location()));
    ASSERT_TRUE(atLocation(EntityRoute{DemoIds::firstTeam}.location(), 5s));
    // Without this precondition the deletion check after the sign-out would pass even if there had
    // never been a file.
    ASSERT_TRUE(downloadedCopyHeld());
    openUserMenuItem(QStringLiteral("shared.user_menu.logout_item"));
    ASSERT_TRUE(runUntilShown(QStringLiteral("shared.logout_dialog.confirm_button"), 10s));
    // The checkbox is only looked at, never tapped, so the deletion expected below rests on the
    // state in which the dialog opens.
    EXPECT_TRUE(shows(QStringLiteral("shared.logout_dialog.delete_files_checkbox")))
        << "the downloaded training is not offered for deletion";
    ASSERT_NO_FATAL_FAILURE(
        screenshotInBothLanguages(QStringLiteral("journey_settings_04_logout")));
    tapWhenShown(*m_window, QStringLiteral("shared.logout_dialog.confirm_button"), 5s);
    ASSERT_TRUE(runUntil([&] { return !auth->current().has_value(); }, 10s)) << "still signed in";
    EXPECT_TRUE(atLocation(HomeRoute{}.location(), 10s))
        << m_app->router()->location().toStdString();
    EXPECT_TRUE(runUntil([&] { return m_world.signedOutTokens().contains(firstToken); }, 10s))
        << "the cloud did not sign the token out";
    EXPECT_TRUE(runUntil([&] { return !downloadedCopyHeld(); }, 10s))
        << "the offline videos are still on the device";
    EXPECT_TRUE(runUntilShown(QStringLiteral("home.pro_mode_login_button"), 10s));
    screenshot(QStringLiteral("journey_settings_05_signed_out"));

    // Signed in again, with a new token, the club syncs and the team page opens.
    ASSERT_NO_FATAL_FAILURE(signInAsTrainer());
    // Stops the test here if no session is held, as the next line dereferences it.
    ASSERT_TRUE(auth->current().has_value());
    EXPECT_NE(auth->current()->session.token, firstToken);
    answerTheLiveDownloadQuestion();
    EXPECT_TRUE(runUntilShown(
        QStringLiteral("entity.grid.session_card.") + DemoIds::twoCameraSession, 10s));
    screenshot(QStringLiteral("journey_settings_06_signed_in_again"));
}
