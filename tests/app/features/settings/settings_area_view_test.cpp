/*
 * Shows the settings area's pages in an offscreen window and drives them by item keys: local
 * storage, about with its update check and diagnostics, team management and the release notes
 * dialog. The fixture owns the fakes, the models built on them and the window. A test sets the
 * fakes first, then builds the models with makeStorage() or makeAbout(), picks a language and
 * calls a show function, which opens a new window with the models in its generic slots. The order
 * matters, because makeAbout() copies several values and both make functions close the window.
 * Many tests also take screenshots in two languages and two themes.
 */
#include "app/features/changelog/whats_new_dialog_model.h"
#include "app/features/recorder_entity_setup/entity_management_model.h"
#include "app/features/settings/about_page_model.h"
#include "app/features/settings/app_update_cubit.h"
#include "app/features/settings/diagnostics_section_model.h"
#include "app/features/settings/settings_controller.h"
#include "app/features/storage/storage_cubit.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/services/desktop_diagnostics.h"
#include "core/async/timer_source.h"
#include "core/platform/in_memory_key_value_store.h"
#include "data/services/app_update/app_update_service_impl.h"
#include "domain/features/changelog/changelog_repository.h"

#include "tests/fakes/fake_entity_visibility_repository.h"
#include "tests/fakes/fake_http_peer.h"
#include "tests/fakes/fake_local_storage.h"
#include "tests/fakes/fake_settings_repo.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <nlohmann/json.hpp>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTemporaryDir>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// The storage page divides by 1024 as well: 1200 of these are shown as 1.17 GB.
constexpr std::int64_t mib = 1048576;

LocalSessionEntry settingsRecording(const std::string &id, const std::string &title,
                                    std::int64_t bytes, int videos, bool complete)
{
    using namespace std::chrono;
    // A fixed date keeps the screenshots the same from run to run.
    return LocalSessionEntry{.sessionId = id,
                             .title = title,
                             .recordedAt = sys_days{year{2026} / 12 / 7} + hours{18},
                             .mediaCount = videos,
                             .totalBytes = bytes,
                             .isComplete = complete};
}

// Gives the same answer for each version and notes which versions were asked for; until a test
// sets an answer, there are no notes.
class FakeChangelog final : public ChangelogRepository
{
public:
    QCoro::Task<Result<ChangelogEntry>> getByVersion(std::string version) override
    {
        asked.push_back(version);
        // Copied first, so that co_return moves from the copy and the stored answer stays for the
        // next call.
        Result<ChangelogEntry> answered = answer;
        co_return answered;
    }
    Result<ChangelogEntry> answer = Failure::notFound("no notes");
    std::vector<std::string> asked;
};

/// The persistent log of the diagnostics section: a status the test sets, exports written as
/// files where they are asked for, or failing.
class FakeDiagnosticsLog final : public DiagnosticsLog
{
public:
    nlohmann::ordered_json status_ = nlohmann::ordered_json::object();
    bool statusFails = false;
    bool exportFails = false;
    // Holds successful exports only, as a failing one returns before it gets here.
    std::vector<std::string> exports;
    QCoro::Task<> flush() override { co_return; }
    QCoro::Task<> prune() override { co_return; }
    QCoro::Task<Result<void>> exportTo(std::string target) override
    {
        if (exportFails)
            co_return Failure::unknown("Permission denied");
        exports.push_back(target);
        co_return Result<void>{};
    }
    QCoro::Task<Result<std::shared_ptr<const nlohmann::ordered_json>>> status() override
    {
        if (statusFails)
            co_return Failure::unknown("unreadable");
        // Each call hands out its own copy, so a later change to status_ does not alter a result
        // already given.
        co_return std::make_shared<const nlohmann::ordered_json>(status_);
    }
};

/// The settings area's other pages offscreen: local storage, about with its update check and
/// diagnostics, team management and the release notes dialog.
class SettingsAreaViewTest : public testing::Test, protected KeyedWindowSteps
{
protected:
    SettingsAreaViewTest() : KeyedWindowSteps(250ms) {}
    // Looked up on each call, because show() puts a new window into m_window.
    QQuickWindow *window() const override { return m_window.get(); }
    void SetUp() override
    {
        // Qt wants the graphics API chosen before the first window is made. The software renderer
        // needs no GPU.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        SettingsControllerServices services;
        services.settings = m_settings;
        m_controller = std::make_unique<SettingsController>(std::move(services));
    }
    void TearDown() override
    {
        // The window goes first, as its pages are bound to the cubits that are closed next.
        closeTestWindow(m_window);
        if (m_storageCubit)
            m_storageCubit->close();
        if (m_updates)
            m_updates->close();
        m_checks.reset();
    }
    void language(const char *code)
    {
        // A failing ASSERT leaves this helper only, not the test that called it; m_language then
        // keeps the old code.
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(code).ok());
        m_language = code;
    }
    // Opens a fresh window around the given QML. The host declares the slots subject, second,
    // third and fourth without a type, so each page can be handed whatever models it needs, and a
    // slot that is not filled stays null.
    void show(const QByteArray &content, const QVariantMap &properties, bool dark = false,
              const char *location = "/settings")
    {
        // The old window is closed before a new one is made, so two pages never share a model.
        closeTestWindow(m_window);
        QVariantMap all = properties;
        // Inserted after the caller's properties, so these two win if a key is given twice.
        all.insert("settings", QVariant::fromValue(m_controller.get()));
        all.insert("dark", dark);
        m_window =
            createTestWindow(m_engine,
                             {"settings_area_view_test", 860, 720, "SettingsController settings",
                              " property AppRouterController router: AppRouterController {}\n"
                              " property var subject: null\n"
                              " property var second: null\n"
                              " property var third: null\n"
                              " property var fourth: null\n " +
                                  content},
                             all);
        // The lines below reach the router through the window, so they must not run without one.
        ASSERT_TRUE(m_window);
        // Puts /home beneath the tested location, so the page is opened on top of another one.
        router()->go(QStringLiteral("/home"));
        router()->push(QString::fromLatin1(location));
        QTest::qWait(300);
    }
    AppRouterController *router() const
    {
        // The router lives in the window's QML, so the pointer holds only until the next show() or
        // close.
        return qvariant_cast<AppRouterController *>(m_window->property("router"));
    }
    QString textOf(const QString &key) const
    {
        auto *found = item(key);
        // An item that is not there reads as empty text, so a runUntil() on a text keeps waiting
        // instead of crashing.
        return found ? found->property("text").toString() : QString();
    }
    void shoot(const char *name, bool dark)
    {
        // Gives animations time to settle before the picture is taken.
        QTest::qWait(350);
        screenshot(QStringLiteral("%1_%2_%3")
                       .arg(QString::fromLatin1(name), QString::fromLatin1(m_language),
                            dark ? "dark" : "light"));
    }

    // Local storage.
    void makeStorage()
    {
        // The page goes before the container it reads.
        closeTestWindow(m_window);
        if (m_storageCubit)
            m_storageCubit->close();
        m_storageCubit = std::make_unique<StorageCubit>(m_storage->services());
    }
    void showStorage(bool dark = false)
    {
        show(" StoragePage { anchors.fill: parent; cubit: host.subject; "
             " router: host.router }",
             {{"subject", QVariant::fromValue(m_storageCubit.get())}}, dark, "/storage");
    }

    // About.
    void makeAbout(bool developer, bool diagnostics)
    {
        closeTestWindow(m_window);
        AboutPageServices services;
        services.appVersion = "2.4.0 (241)";
        services.gitRevision = "0123456789abcdef0123456789abcdef01234567";
        services.currentRecorderVersion = m_recorderVersion;
        services.mayViewDebugLogs = developer;
        services.diagnostics = diagnostics;
        services.logUnavailable = m_logUnavailable;
        // Stands in for the real update flow: the count tells how often the page asked for it.
        services.openUpdateFlow = [this] { ++m_updateFlows; };
        m_about = std::make_unique<AboutPageModel>(std::move(services));
        // The running app is 2.4.0 with build 241, so a feed has to name something newer to be
        // offered.
        m_feedService = std::make_shared<AppUpdateServiceImpl>(
            AppUpdateServiceOptions{m_feed.baseUrl() + "/desktop/manifest.json", "2.4.0", 241},
            m_store, m_timers);
        m_updates = std::make_unique<AppUpdateCubit>(
            m_feedService, std::make_shared<GetChangelogEntryUseCase>(m_changelog));
        // The factory makes a cubit of its own for each check, apart from m_updates, but over the
        // same service and therefore the same store.
        m_checks = std::make_unique<AppUpdateChecks>([this] {
            return std::make_unique<AppUpdateCubit>(
                m_feedService, std::make_shared<GetChangelogEntryUseCase>(m_changelog));
        });
        // Without diagnostics m_diagnostics stays null in a fresh fixture, and the page is handed
        // that null.
        if (diagnostics) {
            auto log = std::make_unique<FakeDiagnosticsLog>();
            // Taken before the log is moved away. DesktopDiagnostics owns it from then on, so
            // m_log is good only as long as m_desktop.
            m_log = log.get();
            DesktopDiagnostics::Seams seams;
            seams.supportDirectory = m_support.path().toStdString();
            seams.chooseSaveTarget = [this](std::string suggested) { return choose(suggested); };
            // Read at the time of the call, so a test can switch it while the page is open;
            // m_chosen works the same way.
            seams.openFolder = [this](const std::string &) { return m_openSucceeds; };
            seams.timers = m_timers;
            m_desktop = std::make_shared<DesktopDiagnostics>(std::move(log), std::move(seams));
            m_diagnostics = std::make_unique<DiagnosticsSectionModel>(m_desktop);
        }
    }
    // A member coroutine called from a plain lambda: its frame keeps the fixture pointer and does
    // not depend on the lambda object staying alive. An empty result means that the user
    // cancelled.
    QCoro::Task<std::optional<std::string>> choose(std::string)
    {
        std::optional<std::string> chosen = m_chosen;
        co_return chosen;
    }
    void showAbout(bool dark = false)
    {
        show(" SettingsAboutPage { anchors.fill: parent; settings: host.settings;"
             " about: host.subject; updates: host.second; diagnostics: host.third;"
             " updateChecks: host.fourth;"
             " router: host.router }",
             {{"subject", QVariant::fromValue(m_about.get())},
              {"second", QVariant::fromValue(m_updates.get())},
              {"third", QVariant::fromValue(m_diagnostics.get())},
              {"fourth", QVariant::fromValue(m_checks.get())}},
             dark, "/settings/about");
    }

    // Declared before the window and so destroyed after it, as the window's QML objects need their
    // engine.
    QQmlEngine m_engine;
    const char *m_language = "de";
    std::shared_ptr<FakeSettingsRepo> m_settings = std::make_shared<FakeSettingsRepo>();
    std::unique_ptr<SettingsController> m_controller;
    std::shared_ptr<FakeLocalStorage> m_storage = std::make_shared<FakeLocalStorage>();
    std::unique_ptr<StorageCubit> m_storageCubit;
    FakeHttpPeer m_feed;
    std::shared_ptr<InMemoryKeyValueStore> m_store = std::make_shared<InMemoryKeyValueStore>();
    std::shared_ptr<ManualTimerSource> m_timers = std::make_shared<ManualTimerSource>();
    std::shared_ptr<AppUpdateServiceImpl> m_feedService;
    std::shared_ptr<FakeChangelog> m_changelog = std::make_shared<FakeChangelog>();
    std::optional<std::string> m_recorderVersion;
    std::optional<std::string> m_logUnavailable;
    int m_updateFlows = 0;
    std::unique_ptr<AboutPageModel> m_about;
    std::unique_ptr<AppUpdateCubit> m_updates;
    std::unique_ptr<AppUpdateChecks> m_checks;
    QTemporaryDir m_support;
    // Not owned; null until makeAbout() has run with diagnostics.
    FakeDiagnosticsLog *m_log = nullptr;
    std::optional<std::string> m_chosen;
    bool m_openSucceeds = true;
    std::shared_ptr<DesktopDiagnostics> m_desktop;
    std::unique_ptr<DiagnosticsSectionModel> m_diagnostics;
    // Last of the members, so it is the first to go if a test ends early, before the models its
    // page reads.
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(SettingsAreaViewTest, TheStoragePageListsDeletesAfterConfirmingAndCountsOrphans)
{
    m_storage->entries = {settingsRecording("s1", "Heimspiel gegen TSV", 820 * mib, 2, true),
                          settingsRecording("s2", "Training Dienstag", 310 * mib, 1, false)};
    // The two recordings take 820 + 310 = 1130 MiB, so 70 MiB belong to no recording and the
    // orphan banner appears.
    m_storage->total = 1200 * mib;
    makeStorage();
    language("de");
    showStorage();
    ASSERT_TRUE(runUntil([&] { return shows("storage.loaded"); }));
    EXPECT_EQ(textOf("storage.total"), "1.17 GB");
    EXPECT_EQ(textOf("storage.count"), "2 Aufnahmen");
    EXPECT_TRUE(shows("storage.orphan_banner"));
    EXPECT_TRUE(item("storage.delete_all_button")->isEnabled());

    // Cancelling changes nothing; confirming deletes that session and reads the list afresh.
    click("storage.session_tile.delete_button.s1");
    ASSERT_TRUE(runUntil([&] { return shows("storage.delete_session_dialog.cancel_button"); }));
    // The title comes first in the German text, in German quotes.
    EXPECT_TRUE(textOf("storage.delete_session_dialog.body").startsWith("„Heimspiel gegen TSV“"));
    click("storage.delete_session_dialog.cancel_button");
    EXPECT_TRUE(m_storage->deleted.empty());
    click("storage.session_tile.delete_button.s1");
    ASSERT_TRUE(runUntil([&] { return shows("storage.delete_session_dialog.confirm_button"); }));
    click("storage.delete_session_dialog.confirm_button");
    ASSERT_TRUE(runUntil([&] { return textOf("storage.count") == "1 Aufnahme"; }));
    EXPECT_EQ(m_storage->deleted, std::vector<std::string>{"s1"});
    // The tile may be gone or may still exist unseen; both are fine, and the first half guards
    // against a null item.
    EXPECT_FALSE(item("storage.session_tile.delete_button.s1") &&
                 item("storage.session_tile.delete_button.s1")->isVisible());
}

TEST_F(SettingsAreaViewTest, TheDeleteConfirmationQuotesTheTitleAsItsLanguageDoes)
{
    m_storage->entries = {settingsRecording("s1", "Heimspiel gegen TSV", 820 * mib, 2, true)};
    // Equal to the one recording, so there is no orphaned data here.
    m_storage->total = 820 * mib;
    struct Case
    {
        const char *language;
        const char *opening;
    };
    // German with its low and high quotes, English with straight ones.
    for (const auto &c :
         {Case{"de", "„Heimspiel gegen TSV“ und "}, Case{"en", "\"Heimspiel gegen TSV\" and "}}) {
        SCOPED_TRACE(c.language);
        language(c.language);
        makeStorage();
        showStorage();
        ASSERT_TRUE(runUntil([&] { return shows("storage.loaded"); }));
        click("storage.session_tile.delete_button.s1");
        ASSERT_TRUE(runUntil([&] { return shows("storage.delete_session_dialog.cancel_button"); }));
        const auto body = textOf("storage.delete_session_dialog.body");
        EXPECT_TRUE(body.startsWith(QString::fromUtf8(c.opening))) << body.toStdString();
        shoot("storage_delete_session_dialog", false);
        // Cancelling keeps the recording in the fake storage, which the second language needs as
        // well.
        click("storage.delete_session_dialog.cancel_button");
        EXPECT_TRUE(m_storage->deleted.empty());
    }
}

TEST_F(SettingsAreaViewTest, OnlyOrphanedDataStillOffersDeleteAll)
{
    // With no recordings the whole 96 MiB is orphaned. Delete all goes by the bytes in use, not by
    // the number of recordings.
    m_storage->total = 96 * mib;
    makeStorage();
    language("de");
    showStorage();
    ASSERT_TRUE(runUntil([&] { return shows("storage.loaded"); }));
    EXPECT_EQ(textOf("storage.count"), "Keine Aufnahmen lokal");
    EXPECT_TRUE(textOf("storage.empty_text").contains("96.0 MB verwaiste Daten"));
    ASSERT_TRUE(item("storage.delete_all_button")->isEnabled());
    click("storage.delete_all_button");
    ASSERT_TRUE(runUntil([&] { return shows("storage.delete_all_dialog.confirm_button"); }));
    EXPECT_TRUE(textOf("storage.delete_all_dialog.body").startsWith("0 Aufnahmen mit insgesamt"));
    click("storage.delete_all_dialog.confirm_button");
    ASSERT_TRUE(runUntil([&] { return m_storage->deleteAllCalls == 1; }));
    // The call is counted first; the new total appears once the page has read the storage again.
    ASSERT_TRUE(runUntil([&] { return textOf("storage.total") == "0 B"; }));
    EXPECT_FALSE(item("storage.delete_all_button")->isEnabled());
}

TEST_F(SettingsAreaViewTest, TheStoragePageReadsWellInBothLanguagesAndThemes)
{
    m_storage->entries = {
        settingsRecording("s1", "Heimspiel gegen TSV Altstadt", 820 * mib, 2, true),
        settingsRecording("s2", "Training Dienstag", 310 * mib, 1, false),
        settingsRecording("s3", "Auswärtsspiel beim FC Nord", 1400 * mib, 3, true)};
    m_storage->total = 2600 * mib;
    for (const char *code : {"de", "en"})
        for (const bool dark : {false, true}) {
            language(code);
            // A new cubit for each combination, so each page starts by loading.
            makeStorage();
            showStorage(dark);
            ASSERT_TRUE(runUntil([&] { return shows("storage.loaded"); }));
            shoot("storage_page", dark);
        }
    m_storage->entries.clear();
    m_storage->total = 0;
    language("de");
    makeStorage();
    showStorage(true);
    ASSERT_TRUE(runUntil([&] { return shows("storage.loaded"); }));
    // With neither recordings nor bytes there is nothing to delete, unlike the case with orphaned
    // data alone.
    EXPECT_FALSE(item("storage.delete_all_button")->isEnabled());
    shoot("storage_page_empty", true);
}

TEST_F(SettingsAreaViewTest, TheAboutPageOffersTheReleaseTheFeedAnnounces)
{
    // Scripted before the page opens, because opening it already asks the feed. Version 2.5.0 with
    // build 250 is newer than the running 2.4.0 (241).
    m_feed.scriptJson(
        "/desktop/manifest.json", 200,
        R"({"macos":{"version":"2.5.0","build":250,"url":"https://dl.example.test/z.dmg"}})");
    m_changelog->answer =
        ChangelogEntry{.version = "2.5.0",
                       .bodyDe = "- Funk für das Trainerteam\n- Schnellere Downloads",
                       .bodyEn = "- Intercom for the staff\n- Faster downloads"};
    m_recorderVersion = "3.2.1";
    makeAbout(false, false);
    language("de");
    showAbout();
    ASSERT_TRUE(runUntil([&] { return shows("settings.about.update_banner"); }, 5s));
    // The notes are fetched for the announced version, not for the running one.
    EXPECT_EQ(m_changelog->asked, std::vector<std::string>{"2.5.0"});
    // One request from opening the page; the manual check below must bring it to two.
    EXPECT_EQ(m_feed.totalRequests(), 1);
    EXPECT_EQ(textOf("settings.about.app_version"), "Version 2.4.0 (241)");
    EXPECT_EQ(textOf("settings.about.recorder_version"), "Recorder-Version 3.2.1");
    EXPECT_FALSE(shows("settings.about.developer"));
    // Looks for the item itself, not just whether it can be seen: without a model the section is
    // not even created.
    EXPECT_FALSE(item("settings.about.diagnostics"));
    EXPECT_FALSE(shows("settings.about.diagnostics_unavailable"));
    click("settings.about.update_banner_action");
    EXPECT_EQ(m_updateFlows, 1);
    shoot("settings_about_update", false);

    // The check always asks the feed anew.
    click("settings.about.check_for_updates_tile");
    ASSERT_TRUE(runUntil([&] { return shows("settings.about.update_check_dialog.install"); }));
    EXPECT_EQ(m_feed.totalRequests(), 2);
    shoot("settings_about_check_available", false);
    click("settings.about.update_check_dialog.install");
    // The dialog's install button starts the same flow as the banner did, so the count goes on
    // from one to two.
    EXPECT_EQ(m_updateFlows, 2);

    // Unreachable and nothing cached: the failed view, and its retry shows the checking view.
    m_store = std::make_shared<InMemoryKeyValueStore>();
    // With the empty store in place, the 503 leaves no manifest to fall back on. makeAbout() has
    // to follow, since the old service still holds the old store.
    m_feed.scriptJson("/desktop/manifest.json", 503, "{}");
    makeAbout(false, false);
    showAbout(true);
    click("settings.about.check_for_updates_tile");
    // Allows more time than the other waits, as this check ends only when the service has given
    // up.
    ASSERT_TRUE(runUntil([&] { return shows("settings.about.update_check_dialog.retry"); }, 12s));
    EXPECT_FALSE(shows("settings.about.update_banner"));
    shoot("settings_about_check_failed", true);
}

TEST_F(SettingsAreaViewTest, DeveloperEntriesAndDiagnosticsShowOnlyWhenTheyMay)
{
    // The feed names the very build that is running, so there is no update to offer.
    m_feed.scriptJson(
        "/desktop/manifest.json", 200,
        R"({"macos":{"version":"2.4.0","build":241,"url":"https://dl.example.test/z.dmg"}})");
    makeAbout(true, true);
    // Set after makeAbout(), which creates the log, and before showAbout(), which displays its
    // status.
    m_log->status_ = {
        {"bytes", 12345678}, {"from", "2026-12-07"}, {"to", "2026-12-13"}, {"writeError", nullptr}};
    for (const char *code : {"de", "en"})
        for (const bool dark : {false, true}) {
            language(code);
            showAbout(dark);
            ASSERT_TRUE(runUntil([&] { return shows("settings.about.developer"); }));
            ASSERT_TRUE(runUntil(
                [&] { return textOf("settings.about.diagnostics_status").contains("MB"); }));
            // This size is in decimal units, 12345678 / 1000000 = 12.3, where the storage page
            // counts in steps of 1024. The dates stay in ISO form in both languages.
            EXPECT_EQ(textOf("settings.about.diagnostics_status").toStdString(),
                      std::string(code) == "de" ? "12.3 MB · 2026-12-07 bis 2026-12-13 (UTC)"
                                                : "12.3 MB · 2026-12-07 to 2026-12-13 (UTC)");
            auto *list = item("settings.page.list");
            ASSERT_TRUE(list);
            // Scrolls down by hand so that the lower sections are in the picture.
            list->setProperty("contentY", 300);
            shoot("settings_about_developer", dark);
        }

    language("de");
    showAbout();
    // Cancelled: no message. Failed: the action-failed message.
    m_chosen.reset();
    click("settings.about.save_diagnostics");
    // The button is enabled again when the save has ended; only then does a missing message prove
    // anything.
    ASSERT_TRUE(runUntil([&] { return item("settings.about.save_diagnostics")->isEnabled(); }));
    EXPECT_FALSE(shows("settings.about.diagnostics_message"));
    m_chosen = m_support.filePath("out.zip").toStdString();
    m_log->exportFails = true;
    click("settings.about.save_diagnostics");
    ASSERT_TRUE(runUntil([&] { return shows("settings.about.diagnostics_message"); }));
    EXPECT_TRUE(textOf("settings.about.diagnostics_message").startsWith("Die Aktion konnte"));
    m_log->exportFails = false;
    click("settings.about.save_diagnostics");
    ASSERT_TRUE(runUntil([&] {
        // Waits for the wording and not just for a message, because the one from the failed save
        // may still be showing.
        return textOf("settings.about.diagnostics_message").startsWith("Diagnose gespeichert: ");
    }));
    // The cancelled and the failed attempt leave no entry, so one target remains.
    EXPECT_EQ(m_log->exports, std::vector<std::string>{*m_chosen});
    m_log->statusFails = true;
    m_openSucceeds = false;
    click("settings.about.open_log_directory");
    // The message before this was the one about the saved file, so the failure text can only come
    // from the click just made.
    EXPECT_TRUE(textOf("settings.about.diagnostics_message").startsWith("Die Aktion konnte"));
}

TEST_F(SettingsAreaViewTest, ALogThatCouldNotBeOpenedIsANoticeWhereTheDiagnosticsWouldBe)
{
    m_feed.scriptJson(
        "/desktop/manifest.json", 200,
        R"({"macos":{"version":"2.4.0","build":241,"url":"https://dl.example.test/z.dmg"}})");
    // Copied by makeAbout(), so it has to be set first. No diagnostics model is made in this test,
    // and the notice takes the section's place.
    m_logUnavailable = "Log file operation failed (28)";
    makeAbout(false, false);
    for (const char *code : {"de", "en"})
        for (const bool dark : {false, true}) {
            language(code);
            showAbout(dark);
            ASSERT_TRUE(runUntil([&] { return shows("settings.about.diagnostics_unavailable"); }));
            EXPECT_FALSE(item("settings.about.diagnostics"));
            EXPECT_TRUE(textOf("settings.about.diagnostics_unavailable_notice")
                            .startsWith(std::string(code) == "de"
                                            ? "Das Diagnoseprotokoll konnte nicht geöffnet werden"
                                            : "The diagnostic log could not be opened"))
                << textOf("settings.about.diagnostics_unavailable_notice").toStdString();
            // The reason is shown as it was given, the same in both languages; only the notice
            // above it is translated.
            EXPECT_EQ(textOf("settings.about.diagnostics_unavailable_reason"),
                      "Log file operation failed (28)");
            auto *list = item("settings.page.list");
            ASSERT_TRUE(list);
            list->setProperty("contentY", 300);
            shoot("settings_about_log_unavailable", dark);
        }
}

TEST_F(SettingsAreaViewTest, TeamManagementMovesCardsAndReadsWell)
{
    using S = EntityVisibilityStatus;
    auto visibility = std::make_shared<FakeEntityVisibilityRepository>();
    // Two visible teams and one hidden one whose name is empty, so the page also has to draw a
    // card without a cached name.
    visibility->setRecords(
        {{.entityId = "t1", .status = S::Visible, .displayNameCache = "U17 Handball"},
         {.entityId = "t2",
          .status = S::Visible,
          .displayNameCache = "Erste Herren",
          .firstSeenViaRecorderId = "rec_halle"},
         {.entityId = "t3", .status = S::Hidden, .displayNameCache = ""}});
    EntityManagementServices services;
    services.visibility = visibility;
    services.orgName = "SV Musterstadt";
    // Lives on the test's stack, so the window has to be closed before the test returns;
    // TearDown() would be too late.
    EntityManagementModel model(services);
    for (const char *code : {"de", "en"})
        for (const bool dark : {false, true}) {
            language(code);
            show(" EntityManagementPage { anchors.fill: parent; teams: host.subject;"
                 " router: host.router }",
                 {{"subject", QVariant::fromValue(&model)}}, dark, "/settings/entities");
            shoot("team_management", dark);
        }
    // The window of the last round is still open, so the page has to change from English to German
    // by itself.
    language("de");
    EXPECT_EQ(textOf("recorder_entity_setup.management.visible_header"), "SICHTBAR (2)");
    EXPECT_TRUE(shows("recorder_entity_setup.management.divider"));
    click("recorder_entity_setup.management.toggle.t3");
    QTest::qWait(400);
    // Showing t3 moves it from the hidden to the visible records, 2 + 1 = 3. With none left
    // hidden, the divider goes too.
    EXPECT_EQ(textOf("recorder_entity_setup.management.visible_header"), "SICHTBAR (3)");
    EXPECT_FALSE(shows("recorder_entity_setup.management.divider"));
    EXPECT_EQ(model.hiddenRecords().size(), 0u);
    // The page goes before the model it reads.
    closeTestWindow(m_window);
}

TEST_F(SettingsAreaViewTest, TheReleaseNotesDialogReadsWell)
{
    // The callback takes links in place of a browser and reports them as opened.
    WhatsNewDialogModel model([](const QUrl &) { return true; });
    // Done before present() is called, so that the model has a view to show the notes in.
    model.attachView(true);
    const ChangelogEntry notes{
        .version = "2.5.0",
        .bodyDe = "**Funk für das Trainerteam**\n\n- Sprechkanäle über das Box-WLAN\n"
                  "- Schnellere Downloads\n- Mehr Details unter "
                  "[zavro.example](https://zavro.example/neu)",
        .bodyEn = "**Intercom for the staff**\n\n- Voice channels over the box Wi-Fi\n"
                  "- Faster downloads"};
    for (const char *code : {"de", "en"})
        for (const bool dark : {false, true}) {
            language(code);
            // The dialog gets the language as a property of its own, besides the one set on the
            // translator, so both have to name the same code.
            show(QByteArray(" Item { anchors.fill: parent; WhatsNewDialog { dialog: host.subject;"
                            " language: \"") +
                     code + "\" } }",
                 {{"subject", QVariant::fromValue(&model)}}, dark);
            // A QCoro task starts running when it is called, so the dialog opens although nothing
            // waits for the task yet. The task is kept and awaited after the click on close, and
            // its result must be true.
            auto presenting = model.present(notes, "2.5.0");
            ASSERT_TRUE(runUntil([&] { return shows("changelog.dialog.close_button"); }));
            EXPECT_EQ(textOf("changelog.dialog.title").toStdString(),
                      std::string(code) == "de" ? "Neu in Zavro 2.5.0" : "New in Zavro 2.5.0");
            shoot("whats_new_dialog", dark);
            click("changelog.dialog.close_button");
            EXPECT_TRUE(runTask(std::move(presenting)));
        }
    // The model is a local of this test, and the window still refers to it.
    closeTestWindow(m_window);
}

} // namespace
