/*
 * Drives the settings pages through real clicks and key presses in an offscreen Qt Quick window,
 * then checks the stored settings, the shown texts and the router. The fixture wires one in-memory
 * settings store into the controller, the feature service and the auto-download policy, so a click
 * on a page ends in a value that the test can read back. Tests open a page with show(), which must
 * come before anything that looks up items or the router. Changes from outside a page go in by
 * adding to the settings stream or by publishing to the fake visibility and budget repositories.
 * The last test walks five pages through both languages and themes and takes screenshots.
 */
#include "app/features/settings/settings_controller.h"
#include "app/features/settings/storage_budget_cubit.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/settings/auto_download_policy_impl.h"
#include "core/async/timer_source.h"
#include "domain/features/settings/feature_availability_service.h"

#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/fakes/fake_storage_budget_repository.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// 1024 * 1024 * 1024 bytes. The 64-bit type matters: products such as 30 * gib would overflow a
// 32-bit int.
constexpr std::int64_t gib = 1073741824;

// The tests count these records by status, so the id doubles as the cached display name.
EntityVisibilityRecord settingsTeam(const std::string &id, EntityVisibilityStatus status)
{
    return EntityVisibilityRecord{.entityId = id, .status = status, .displayNameCache = id};
}

/// The settings pages offscreen over settings in memory, with a router of their own; the
/// language follows the stored setting as the root view makes it.
class SettingsPagesViewTest : public testing::Test, protected KeyedWindowSteps
{
protected:
    SettingsPagesViewTest() : KeyedWindowSteps(250ms) {}
    // The window changes with each show(), and is null before the first one.
    QQuickWindow *window() const override { return m_window.get(); }
    void SetUp() override
    {
        // The software renderer needs no GPU. Qt wants the choice made before the first window
        // starts its scene graph, so it comes ahead of everything else here.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        // The listener captures this and uses m_engine, so it must not fire once the engine is
        // gone; the member order below sees to that.
        m_language = m_settings->watch().listen([this](const AppSettings &settings) {
            (void)AppTranslator::of(m_engine).setLanguage(appLanguageCode(settings.language));
        });
        SettingsControllerServices services;
        // The same m_settings goes to the controller, the feature service and the policy. With
        // separate stores, a toggle written through one would not show up in the others.
        services.settings = m_settings;
        services.features = std::make_shared<FeatureAvailabilityServiceImpl>(m_settings);
        services.autoDownload = std::make_shared<AutoDownloadPolicyImpl>(m_settings);
        services.visibility = m_visibility;
        m_controller = std::make_unique<SettingsController>(std::move(services));
    }
    void TearDown() override
    {
        // The window goes first because its QML holds raw pointers to the cubit and the
        // controller. The cubit exists only in the tests that create it, hence the check.
        closeTestWindow(m_window);
        if (m_budget)
            m_budget->close();
    }
    // Starts from the current settings and changes one field, so a theme or override set earlier
    // survives the switch of language.
    void useLanguage(AppLanguage language)
    {
        AppSettings settings = m_settings->current();
        settings.language = language;
        m_settings->settings.add(settings);
    }
    /// `page` with the controller, the theme and a router at `location`.
    void show(const char *page, const char *location, bool dark = false,
              const QByteArray &extra = {})
    {
        // Tests may call show() several times. The old window is closed before its successor is
        // built, and the router goes with it, so pointers from item() or router() must not be kept
        // across calls.
        closeTestWindow(m_window);
        // The page is assembled as QML text, with host as the root that carries the properties.
        // The extra text is spliced in just before the closing brace, so it has to begin with a
        // semicolon: "; budget: host.budget" gives "router: host.router ; budget: host.budget }".
        // Without a cubit the budget property is simply null.
        m_window =
            createTestWindow(m_engine,
                             {"settings_pages_view_test", 860, 720, "SettingsController settings",
                              " property AppRouterController router: AppRouterController {}\n"
                              " property StorageBudgetCubit budget: null\n " +
                                  QByteArray(page) +
                                  " { anchors.fill: parent; settings: host.settings; "
                                  " router: host.router " +
                                  extra + " }"},
                             {{"settings", QVariant::fromValue(m_controller.get())},
                              {"dark", dark},
                              {"budget", QVariant::fromValue(m_budget.get())}});
        // A failed ASSERT leaves only show(), not the calling test, but it does keep the lines
        // below from using a null window.
        ASSERT_TRUE(m_window);
        // Home lies under the page, so the stack has depth 2 when show() returns and a page pushed
        // from there makes it 3.
        router()->go(QStringLiteral("/home"));
        router()->push(QString::fromLatin1(location));
        QTest::qWait(300);
    }
    AppRouterController *router() const
    {
        return qvariant_cast<AppRouterController *>(m_window->property("router"));
    }
    // An item that is missing and one with empty text both give an empty string; tests that care
    // about the difference also ask shows() or item().
    QString textOf(const QString &key) const
    {
        auto *found = item(key);
        return found ? found->property("text").toString() : QString();
    }
    // False also when there is no such item, so a false result alone does not prove that the
    // switch is on the page.
    bool checkedOf(const QString &key) const
    {
        auto *found = item(key);
        return found && found->property("checked").toBool();
    }
    // The dark flag only labels the picture; the theme itself was chosen in show(). The language
    // part comes from the stored settings, giving names like settings_hub_de_light.
    void shoot(const char *name, bool dark)
    {
        QTest::qWait(350); // the switches' knobs slide
        screenshot(QStringLiteral("%1_%2_%3")
                       .arg(QString::fromLatin1(name),
                            m_settings->current().language == AppLanguage::En ? "en" : "de",
                            dark ? "dark" : "light"));
    }

    // Members are destroyed in reverse order, so the order here is a rule: the window goes first,
    // then the language subscription, the controller and the cubit, and the engine they depend on
    // last.
    QQmlEngine m_engine;
    std::shared_ptr<FakeSettingsRepo> m_settings = std::make_shared<FakeSettingsRepo>();
    std::shared_ptr<FakeEntityVisibilityRepository> m_visibility =
        std::make_shared<FakeEntityVisibilityRepository>();
    std::shared_ptr<FakeStorageBudgetRepository> m_budgets =
        std::make_shared<FakeStorageBudgetRepository>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::unique_ptr<StorageBudgetCubit> m_budget;
    std::unique_ptr<SettingsController> m_controller;
    Subscription m_language;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(SettingsPagesViewTest, HubTilesPushTheirPagesOverTheHub)
{
    show("SettingsPage", "/settings");
    const std::pair<const char *, const char *> tiles[] = {
        {"settings.hub.appearance_tile", "/settings/appearance"},
        {"settings.hub.notifications_tile", "/settings/notifications"},
        {"settings.hub.data_tile", "/settings/data"},
        {"settings.hub.features_tile", "/settings/features"},
        {"settings.hub.entities_tile", "/settings/entities"},
        {"settings.hub.storage_tile", "/storage"},
        {"settings.hub.legal_tile", "/settings/legal"},
        {"settings.hub.about_tile", "/settings/about"},
    };
    for (const auto &[key, location] : tiles) {
        SCOPED_TRACE(key);
        click(QString::fromLatin1(key));
        EXPECT_EQ(router()->location().toStdString(), location);
        // Home, the hub and the tile's page. A push gives 3, while replacing the hub would leave
        // 2.
        EXPECT_EQ(router()->depth(), 3);
        // Back to depth 2, or the next tile would be counted as 4. The window keeps showing the
        // hub throughout, since it holds that one page whatever the router's location.
        router()->pop();
        QTest::qWait(50);
    }
}

TEST_F(SettingsPagesViewTest, ManageTeamsCountsTheHiddenTeamsInBothLanguages)
{
    using S = EntityVisibilityStatus;
    struct Case
    {
        AppLanguage language;
        std::vector<EntityVisibilityRecord> records;
        const char *subtitle;
    };
    // The cases run in order in one window, so each also tests the change from the one before: the
    // empty English list follows three hidden teams and must clear the subtitle. A visible team
    // does not count, as in the second case, where two records give 1.
    const Case cases[] = {
        {AppLanguage::De, {settingsTeam("a", S::Visible)}, ""},
        {AppLanguage::De,
         {settingsTeam("a", S::Visible), settingsTeam("b", S::Hidden)},
         "1 ausgeblendet"},
        {AppLanguage::De,
         {settingsTeam("a", S::Hidden), settingsTeam("b", S::Hidden), settingsTeam("c", S::Hidden)},
         "3 ausgeblendet"},
        {AppLanguage::En, {}, ""},
        {AppLanguage::En, {settingsTeam("b", S::Hidden)}, "1 hidden"},
        {AppLanguage::En,
         {settingsTeam("a", S::Hidden), settingsTeam("b", S::Hidden), settingsTeam("c", S::Hidden)},
         "3 hidden"},
    };
    show("SettingsPage", "/settings");
    for (const auto &c : cases) {
        SCOPED_TRACE(c.subtitle);
        useLanguage(c.language);
        m_visibility->setRecords(c.records);
        QTest::qWait(50);
        EXPECT_EQ(textOf("settings.hub.entities_tile.subtitle").toStdString(), c.subtitle);
        // With nothing hidden the subtitle must not be shown at all, rather than stand there as an
        // empty line.
        EXPECT_EQ(shows("settings.hub.entities_tile.subtitle"), c.subtitle[0] != '\0');
    }
}

TEST_F(SettingsPagesViewTest, SwitchingTheLanguageRelabelsThePageAtOnce)
{
    show("SettingsAppearancePage", "/settings/appearance");
    EXPECT_EQ(textOf("settings.app_bar.title"), "Erscheinungsbild");
    EXPECT_TRUE(item("settings.appearance.language.de")->property("selected").toBool());
    click("settings.appearance.language.en");
    // One click makes exactly one write. The title below is then read from the same window,
    // without reopening the page.
    ASSERT_EQ(m_settings->updates.size(), 1u);
    EXPECT_EQ(m_settings->current().language, AppLanguage::En);
    EXPECT_EQ(textOf("settings.app_bar.title"), "Appearance");
    EXPECT_TRUE(item("settings.appearance.language.en")->property("selected").toBool());

    show("SettingsPage", "/settings");
    EXPECT_EQ(textOf("settings.app_bar.title"), "Settings");
    // This time the language changes in the store and not by a click, so the open hub has to
    // follow the settings stream.
    useLanguage(AppLanguage::De);
    QTest::qWait(50);
    EXPECT_EQ(textOf("settings.app_bar.title"), "Einstellungen");
    EXPECT_EQ(textOf("settings.hub.storage_tile.subtitle"),
              "Heruntergeladene Aufnahmen verwalten und Platz freigeben.");
}

TEST_F(SettingsPagesViewTest, ATapOnTheSelectedThemeWritesNothingAndAnotherWritesIt)
{
    show("SettingsAppearancePage", "/settings/appearance");
    // Fresh settings: the dark theme and German.
    EXPECT_TRUE(item("settings.appearance.theme.dark")->property("selected").toBool());
    // Both options are already selected, so neither click may reach the store; the first write
    // counted below is the one for the light theme.
    click("settings.appearance.theme.dark");
    click("settings.appearance.language.de");
    EXPECT_TRUE(m_settings->updates.empty());

    click("settings.appearance.theme.light");
    ASSERT_EQ(m_settings->updates.size(), 1u);
    EXPECT_EQ(m_settings->updates.back().themeMode, ThemeMode::Light);
    EXPECT_TRUE(item("settings.appearance.theme.light")->property("selected").toBool());
    click("settings.appearance.theme.system");
    EXPECT_EQ(m_settings->current().themeMode, ThemeMode::System);
}

TEST_F(SettingsPagesViewTest, TheNotificationsSwitchWritesTheSetting)
{
    show("SettingsNotificationsPage", "/settings/notifications");
    EXPECT_TRUE(checkedOf("settings.notifications.in_app_toggle"));
    // The setting starts on, so a single click must turn off both the stored value and the switch
    // on the page.
    click("settings.notifications.in_app_toggle");
    EXPECT_FALSE(m_settings->current().inAppNotificationsEnabled);
    EXPECT_FALSE(checkedOf("settings.notifications.in_app_toggle"));
}

TEST_F(SettingsPagesViewTest, TheDataPageShowsTheDefaultsAndStoresAnExplicitAutoDownload)
{
    show("SettingsDataPage", "/settings/data");
    EXPECT_TRUE(checkedOf("settings.data.playback_on_mobile_toggle"));
    EXPECT_FALSE(checkedOf("settings.data.download_on_mobile_toggle"));
    EXPECT_FALSE(checkedOf("settings.data.auto_download_toggle"));
    // The setting has three states: never decided, on and off. Undecided looks the same as off on
    // the switch, so only the stored value tells them apart.
    EXPECT_EQ(m_settings->current().autoDownload, std::nullopt);

    click("settings.data.auto_download_toggle");
    EXPECT_EQ(m_settings->current().autoDownload, std::optional<bool>(true));
    EXPECT_TRUE(checkedOf("settings.data.auto_download_toggle"));
    click("settings.data.auto_download_toggle");
    // Off again is a decision: the setting no longer counts as unasked.
    EXPECT_EQ(m_settings->current().autoDownload, std::optional<bool>(false));
    EXPECT_FALSE(checkedOf("settings.data.auto_download_toggle"));

    // The two mobile data switches start in opposite states, so one click each covers both
    // directions: downloads go on, playback goes off.
    click("settings.data.download_on_mobile_toggle");
    EXPECT_TRUE(m_settings->current().allowDownloadOnMobileData);
    click("settings.data.playback_on_mobile_toggle");
    EXPECT_FALSE(m_settings->current().allowPlaybackOnMobileData);
}

TEST_F(SettingsPagesViewTest, FeatureRowsToggleAndResetTheOverrides)
{
    show("SettingsFeaturesPage", "/settings/features");
    for (const char *name :
         {"sessionStats", "tacticsBoards", "externalPresentation", "voiceChannels"})
        EXPECT_TRUE(shows(QStringLiteral("settings.features.toggle.") + name)) << name;
    // This feature must have no row at all, which is stricter than a row that is hidden.
    EXPECT_FALSE(item("settings.features.toggle.playbackV2"));
    EXPECT_TRUE(shows("settings.features.badge.tacticsBoards"));
    EXPECT_TRUE(shows("settings.features.badge.voiceChannels"));
    EXPECT_FALSE(shows("settings.features.badge.sessionStats"));
    EXPECT_TRUE(checkedOf("settings.features.toggle.tacticsBoards"));
    EXPECT_FALSE(checkedOf("settings.features.toggle.voiceChannels"));

    click("settings.features.toggle.tacticsBoards");
    using Overrides = std::vector<std::pair<std::string, bool>>;
    // Only the departure from the default is stored. The extra parentheses keep the preprocessor
    // from splitting the macro argument at the comma inside the braces.
    EXPECT_EQ(m_settings->current().featureOverrides, (Overrides{{"tacticsBoards", false}}));
    // Switched off by the user, it stays listed, as off.
    EXPECT_TRUE(shows("settings.features.toggle.tacticsBoards"));
    EXPECT_FALSE(checkedOf("settings.features.toggle.tacticsBoards"));
    click("settings.features.toggle.tacticsBoards");
    // Back at its default, the feature loses its override instead of getting one that says true.
    EXPECT_EQ(m_settings->current().featureOverrides, Overrides{});

    // The opposite case: this feature is off by default, so switching it on is what creates an
    // override, and the reset removes it.
    click("settings.features.toggle.voiceChannels");
    EXPECT_EQ(m_settings->current().featureOverrides, (Overrides{{"voiceChannels", true}}));
    EXPECT_TRUE(checkedOf("settings.features.toggle.voiceChannels"));
    click("settings.features.reset_button");
    EXPECT_EQ(m_settings->current().featureOverrides, Overrides{});
    EXPECT_FALSE(checkedOf("settings.features.toggle.voiceChannels"));
}

TEST_F(SettingsPagesViewTest, TheBudgetSliderRunsToWhatTheDiskAllowsAndStoresTheRoundedDrag)
{
    StorageBudget budget;
    budget.capBytes = 30 * gib;
    budget.floorBytes = 2 * gib;
    budget.freeDiskBytes = 40 * gib;
    budget.usage.downloadsBytes = 9 * gib;
    budget.usage.databaseBytes = gib;
    // Published before the cubit and the page exist, so the slider is expected to open on these
    // figures.
    m_budgets->publish(budget);
    m_budget = std::make_unique<StorageBudgetCubit>(m_budgets, m_timers);
    show("SettingsDataPage", "/settings/data", false, "; budget: host.budget");
    auto *slider = item("settings.storage_budget.slider");
    ASSERT_TRUE(slider);
    // The slider works in whole gigabytes: it starts at the floor of 2 and stands at the cap of
    // 30. Its end, 48, stays below the 50 that free space and usage add up to.
    EXPECT_DOUBLE_EQ(slider->property("from").toDouble(), 2);
    EXPECT_DOUBLE_EQ(slider->property("to").toDouble(), 48);
    EXPECT_DOUBLE_EQ(slider->property("value").toDouble(), 30);
    EXPECT_EQ(textOf("settings.storage_budget.slider_value"), "30 GB");
    // Downloads and database both count as usage: 9 + 1 = 10.
    EXPECT_EQ(textOf("settings.storage_budget.usage"), "10.0 GB von 30.0 GB belegt");

    // Offscreen drags reach a slider unreliably: the keys move it step by step, each step
    // stored as a whole number of gigabytes.
    QMetaObject::invokeMethod(slider, "forceActiveFocus");
    // From 30, 22 steps of one gigabyte lead to 8.
    for (int step = 0; step < 22; ++step)
        QTest::keyClick(m_window.get(), Qt::Key_Left);
    QTest::qWait(100);
    EXPECT_EQ(textOf("settings.storage_budget.slider_value"), "8 GB");
    ASSERT_FALSE(m_settings->updates.empty());
    EXPECT_EQ(m_settings->current().storageBudgetGb, 8);
    // Ten more steps from 8 would end at -2; the slider has to stop at the floor, and 2 is what
    // gets stored.
    for (int step = 0; step < 10; ++step)
        QTest::keyClick(m_window.get(), Qt::Key_Left);
    QTest::qWait(100);
    EXPECT_EQ(m_settings->current().storageBudgetGb, 2);
}

TEST_F(SettingsPagesViewTest, ThePagesReadWellInBothThemes)
{
    using S = EntityVisibilityStatus;
    m_visibility->setRecords({settingsTeam("a", S::Hidden), settingsTeam("b", S::Hidden)});
    StorageBudget budget;
    budget.capBytes = 30 * gib;
    budget.floorBytes = 2 * gib;
    budget.freeDiskBytes = 120 * gib;
    // Together about 13.1 GB: 12 GB plus 1162 MB. That is well under the cap of 30 here, and over
    // the cap of 10 set at the end, so the same usage serves both pictures.
    budget.usage = {.downloadsBytes = 12 * gib + 300 * 1048576,
                    .databaseBytes = 48 * 1048576,
                    .cacheBytes = 800 * 1048576,
                    .logsBytes = 14 * 1048576};
    m_budgets->publish(budget);
    m_budget = std::make_unique<StorageBudgetCubit>(m_budgets, m_timers);
    for (const auto language : {AppLanguage::De, AppLanguage::En}) {
        for (const bool dark : {false, true}) {
            useLanguage(language);
            // Read again after useLanguage(), so that adding the theme does not put the previous
            // language back. The stored theme sets which option is selected, while the dark flag
            // given to show() goes to the window; both are set to agree.
            AppSettings settings = m_settings->current();
            settings.themeMode = dark ? ThemeMode::Dark : ThemeMode::Light;
            m_settings->settings.add(settings);
            show("SettingsPage", "/settings", dark);
            shoot("settings_hub", dark);
            show("SettingsAppearancePage", "/settings/appearance", dark);
            shoot("settings_appearance", dark);
            show("SettingsNotificationsPage", "/settings/notifications", dark);
            shoot("settings_notifications", dark);
            show("SettingsFeaturesPage", "/settings/features", dark);
            shoot("settings_features", dark);
            // The data page is the only one here that is handed the budget.
            show("SettingsDataPage", "/settings/data", dark, "; budget: host.budget");
            shoot("settings_data", dark);
        }
    }
    // Over the cap the bar and the line turn to the error colour.
    budget.capBytes = 10 * gib;
    budget.policy = StorageFullPolicy::EvictOldest;
    m_budgets->publish(budget);
    show("SettingsDataPage", "/settings/data", true, "; budget: host.budget");
    auto *list = item("settings.page.list");
    ASSERT_TRUE(list);
    // Scrolls down to the budget part, which the checks and the picture below are about.
    list->setProperty("contentY", 400);
    EXPECT_TRUE(shows("settings.storage_budget.over_limit"));
    EXPECT_TRUE(checkedOf("settings.storage_budget.policy.evictOldest"));
    shoot("settings_data_over_cap", true);
}

} // namespace
