/*
 * Drives the storage full sheet and the disk dialog as a user does, with real clicks and keys in a
 * real window, and checks the bool that show() finally answers. A test opens a window, builds the
 * view with sheet(), then calls open(), which starts show() and stores its later answer in
 * m_answer. The kind of Failure passed in decides which of the two appears. While either is open
 * the budget notice of the notice centre is parked, and it has to come back once the answer is
 * given.
 */
#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/views/downloads/storage_full_sheet_view.h"
#include "tests/fakes/fake_delete_local_session_use_case.h"
#include "tests/fakes/fake_storage_budget_repository.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"

#include "core/async/timer_source.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// Noon UTC on a day of November 2026, so the day alone decides the order of age.
LocalSessionEntry entry(std::string id, std::string title, int day, std::int64_t bytes)
{
    const auto at = std::chrono::sys_days{std::chrono::year{2026} / 11 / day} + 12h;
    return {std::move(id), std::move(title), at, 2, bytes, true};
}

// The sheet over a plain window, shown the way the download switches show it, with the notice
// centre whose budget notice it parks.
class StorageFullSheetViewTest : public testing::Test
{
protected:
    // Downloads of 19 GiB plus 512 MiB of database make the 19.5 GB of 20.0 GB in the German
    // summary. The language is set on the translator of this engine, which the QML texts use.
    void SetUp() override
    {
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
        StorageBudget budget;
        budget.capBytes = 20LL << 30;
        budget.usage.downloadsBytes = 19LL << 30;
        budget.usage.databaseBytes = 512LL << 20;
        m_budget->publish(budget);
    }
    // A test that stopped early can leave a sheet open. Escape dismisses it and the wait lets
    // show() finish while its window still exists; only then are the window and the notice centre
    // taken down.
    void TearDown() override
    {
        if (m_window)
            QTest::keyClick(m_window.get(), Qt::Key_Escape);
        if (m_answer)
            runUntil([&] { return m_answer->has_value(); });
        m_window.reset();
        m_centre.dispose();
    }

    // An almost empty window as the host. Its colour is only the backdrop; the sheet learns the
    // theme from m_dark through the services.
    void showWindow(bool dark)
    {
        m_window.reset();
        QQmlComponent component(&m_engine);
        component.setData(dark ? "import QtQuick\nimport QtQuick.Controls\nApplicationWindow { "
                                 "width: 800; height: 600; visible: true; color: \"#101418\" }\n"
                               : "import QtQuick\nimport QtQuick.Controls\nApplicationWindow { "
                                 "width: 800; height: 600; visible: true; color: \"#F5F7FA\" }\n",
                          QUrl());
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_dark = dark;
    }
    // Host, notices and theme are looked up when the view asks for them, so they follow a window
    // that is replaced later. The delete use case and the budget are copied here, so a test that
    // swaps one of them has to do so before this call. Without a host the view has nowhere to show
    // itself.
    std::shared_ptr<StorageFullSheetView> sheet(bool withHost = true)
    {
        StorageFullSheetViewServices services;
        services.sheet.localSessions = [this] { return m_sessions.stream(); };
        services.sheet.deleteLocalSession = m_delete;
        services.sheet.budget = m_budget;
        if (withHost)
            services.host = [this] { return m_window ? m_window->contentItem() : nullptr; };
        services.notices = [this] { return &m_centre; };
        services.dark = [this] { return m_dark; };
        services.openDataSettings = [this] { ++m_settingsOpened; };
        return std::make_shared<StorageFullSheetView>(std::move(services));
    }
    // Starts show() without waiting for its end, since the answer comes only after the user acts.
    // The window must exist, because it is the context of the connection.
    void open(const std::shared_ptr<StorageFullSheetView> &view, Failure failure)
    {
        // A new, empty answer for each opening. The callback holds its own share of it, so an
        // earlier opening can never fill in the answer of a later one.
        m_answer = std::make_shared<std::optional<bool>>();
        QCoro::connect(view->show(std::move(failure)), m_window.get(),
                       [answer = m_answer](bool freed) { *answer = freed; });
        settle();
    }
    bool budgetNoticeParked() const
    {
        const auto parked = m_centre.parkedIds();
        return std::find(parked.begin(), parked.end(), AppNoticeCenter::storageBudgetId) !=
               parked.end();
    }
    // Real time for the opening and closing animations and for pending events.
    static void settle() { QTest::qWait(250); }

    QQuickItem *item(const QString &key) const
    {
        return m_window ? findItem(*m_window, key) : nullptr;
    }
    bool shows(const QString &key) const
    {
        auto *found = item(key);
        return found && found->isVisible();
    }
    QString textOf(const QString &key) const
    {
        auto *found = item(key);
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }
    void click(const QString &key)
    {
        auto *target = item(key);
        ASSERT_TRUE(target && target->isVisible()) << key.toStdString();
        clickCentre(*m_window, *target);
        settle();
    }
    void screenshot(const QString &name) const
    {
        ASSERT_TRUE(m_window);
        EXPECT_TRUE(saveScreenshot(*m_window, name)) << name.toStdString();
    }

    QQmlEngine m_engine;
    // Runs on real Qt timers, so time does pass for its notices while a test waits.
    AppNoticeCenter m_centre{qtTimerSource()};
    // Listed out of order, with sizes of 3, 1.5 and 2 GiB, so that sorting shows and each
    // selection has a sum of its own. The long title exercises the shortening in the tile.
    BehaviorSubject<std::vector<LocalSessionEntry>> m_sessions{std::vector<LocalSessionEntry>{
        entry("s_new", "Heimspiel gegen Nord", 14, 3LL << 30),
        entry("s_old", "Training Dienstag mit einem sehr langen Titel, der abgeschnitten wird", 2,
              1536LL << 20),
        entry("s_mid", "Derby U17", 8, 2LL << 30)}};
    std::shared_ptr<FakeDeleteLocalSessionUseCase> m_delete =
        std::make_shared<FakeDeleteLocalSessionUseCase>();
    std::shared_ptr<FakeStorageBudgetRepository> m_budget =
        std::make_shared<FakeStorageBudgetRepository>();
    // Null before the first open(), then an optional that stays empty until the sheet has
    // answered.
    std::shared_ptr<std::optional<bool>> m_answer;
    std::unique_ptr<QQuickWindow> m_window;
    bool m_dark = false;
    int m_settingsOpened = 0;
};

// The whole way through the sheet, once per theme: open, tick two sessions, confirm, and find the
// notice restored.
TEST_F(StorageFullSheetViewTest, TheBudgetSheetListsTheOldestFirstDeletesTheTickedAndAnswersFreed)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QString theme = dark ? "dark" : "light";
        // The fakes are shared by both passes, so the calls of the first would otherwise count in
        // the second. The session stream is not changed by the fake deletion, so all three
        // sessions are there again.
        m_delete->calls.clear();
        // There has to be a budget notice before the sheet opens, or there would be nothing to
        // park.
        m_centre.upsert(AppNoticeSpec::transient(AppNoticeCenter::storageBudgetId, "Speicher",
                                                 {.variant = AppNoticeVariant::Warning}));
        showWindow(dark);
        auto view = sheet();
        // The missing bytes travel inside the failure: 5 GiB here becomes "5.0 GB" in the summary.
        open(view, Failure::storageBudgetExceeded(5LL << 30));
        ASSERT_TRUE(shows("settings.storage_full_sheet.title"));
        EXPECT_TRUE(budgetNoticeParked());
        EXPECT_EQ(textOf("settings.storage_full_sheet.title"), "Speicher voll");
        EXPECT_EQ(textOf("settings.storage_full_sheet.summary"),
                  "Zavro-Limit erreicht (19.5 GB / 20.0 GB). Du brauchst noch 5.0 GB. Welche "
                  "Sessions sollen lokal gelöscht werden?");
        auto *oldest = item("settings.storage_full_sheet.session_tile.s_old");
        auto *middle = item("settings.storage_full_sheet.session_tile.s_mid");
        auto *newest = item("settings.storage_full_sheet.session_tile.s_new");
        ASSERT_TRUE(oldest && middle && newest);
        // Compared in scene coordinates, as the y of an item is relative to its parent. A smaller
        // y is further up, so the oldest is on top.
        EXPECT_LT(oldest->mapToScene({}).y(), middle->mapToScene({}).y());
        EXPECT_LT(middle->mapToScene({}).y(), newest->mapToScene({}).y());
        EXPECT_FALSE(item("settings.storage_full_sheet.confirm_button")->isEnabled());
        screenshot("storage_full_sheet_de_" + theme);

        // One session is ticked by its tile and the other by its checkbox, as both have to work. 2
        // GiB and 1.5 GiB add up to 3.5 GB.
        click("settings.storage_full_sheet.session_tile.s_mid");
        click("settings.storage_full_sheet.session_tile.s_old.checkbox");
        EXPECT_EQ(textOf("settings.storage_full_sheet.selection"), "2 ausgewählt — 3.5 GB");
        screenshot("storage_full_sheet_selected_de_" + theme);
        click("settings.storage_full_sheet.confirm_button");
        ASSERT_TRUE(runUntil([&] { return m_answer->has_value(); }));
        EXPECT_TRUE(**m_answer);
        // The order of ticking, not of the list, where s_old stands above s_mid.
        EXPECT_EQ(m_delete->calls, (std::vector<std::string>{"s_mid", "s_old"}));
        settle();
        EXPECT_FALSE(shows("settings.storage_full_sheet.title"));
        EXPECT_FALSE(budgetNoticeParked());
        m_answer.reset();
    }
}

// Covers the two ways out without deleting, the Cancel button and the Escape key; both have to
// answer false.
TEST_F(StorageFullSheetViewTest, CancellingOrDismissingAnswersNothingFreedAndAnEmptyListSaysSo)
{
    showWindow(false);
    m_sessions.add({});
    // A repository with nothing published, replacing the one filled in SetUp, which is why the
    // summary reads "0 B / —". It is swapped before sheet() copies it.
    m_budget = std::make_shared<FakeStorageBudgetRepository>();
    auto view = sheet();
    open(view, Failure::storageBudgetExceeded(1536));
    EXPECT_EQ(textOf("settings.storage_full_sheet.empty"),
              "Keine lokal löschbaren Sessions verfügbar. Erhöhe das Limit in den Einstellungen.");
    EXPECT_EQ(textOf("settings.storage_full_sheet.summary"),
              "Zavro-Limit erreicht (0 B / —). Du brauchst noch 1.5 kB. Welche Sessions sollen "
              "lokal gelöscht werden?");
    EXPECT_FALSE(item("settings.storage_full_sheet.confirm_button")->isEnabled());
    screenshot("storage_full_sheet_empty_de_light");
    click("settings.storage_full_sheet.cancel_button");
    ASSERT_TRUE(runUntil([&] { return m_answer->has_value(); }));
    EXPECT_FALSE(**m_answer);

    ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("en").ok());
    // The same view object is shown a second time: one answer does not use it up, and it picks up
    // the language set in between.
    open(view, Failure::storageBudgetExceeded(1536));
    EXPECT_EQ(textOf("settings.storage_full_sheet.title"), "Storage full");
    screenshot("storage_full_sheet_empty_en_light");
    QTest::keyClick(m_window.get(), Qt::Key_Escape);
    ASSERT_TRUE(runUntil([&] { return m_answer->has_value(); }));
    EXPECT_FALSE(**m_answer);
    EXPECT_TRUE(m_delete->calls.empty());
}

// A nearly full disk leads to a dialog without any sessions to delete, so even the way into the
// settings has to answer that nothing was freed.
TEST_F(StorageFullSheetViewTest, TheDiskDialogNeverFreesAndItsSettingsButtonLeadsToTheDataSettings)
{
    struct Case
    {
        const char *button;
        int settingsOpened;
    };
    // The number is how often the data settings have been opened after the button was pressed.
    const Case cases[] = {
        {"settings.disk_near_full_dialog.cancel_button", 0},
        {"settings.disk_near_full_dialog.open_settings_button", 1},
    };
    for (const bool dark : {false, true}) {
        showWindow(dark);
        auto view = sheet();
        for (const auto &c : cases) {
            SCOPED_TRACE(c.button);
            // Counted afresh per case, as the fixture and the view are used for several openings.
            m_settingsOpened = 0;
            m_centre.upsert(AppNoticeSpec::transient(AppNoticeCenter::storageBudgetId, "Speicher",
                                                     {.variant = AppNoticeVariant::Warning}));
            open(view, Failure::diskNearFull());
            ASSERT_TRUE(shows("settings.disk_near_full_dialog.cancel_button"));
            EXPECT_TRUE(budgetNoticeParked());
            // The dialog looks the same in both cases before the click, so one picture per theme
            // is enough.
            if (c.settingsOpened == 0)
                screenshot(QStringLiteral("disk_near_full_dialog_de_") + (dark ? "dark" : "light"));
            click(c.button);
            ASSERT_TRUE(runUntil([&] { return m_answer->has_value(); }));
            EXPECT_FALSE(**m_answer);
            EXPECT_EQ(m_settingsOpened, c.settingsOpened);
            EXPECT_FALSE(budgetNoticeParked());
        }
    }
}

// No window is made and no host is given, so show() has to finish by itself; that is why the task
// is simply run to its end here instead of going through open().
TEST_F(StorageFullSheetViewTest, ASheetThatCannotShowAnswersFalseAndBringsTheNoticeBack)
{
    m_centre.upsert(AppNoticeSpec::transient(AppNoticeCenter::storageBudgetId, "Speicher",
                                             {.variant = AppNoticeVariant::Warning}));
    auto view = sheet(false);
    EXPECT_FALSE(runTask(view->show(Failure::storageBudgetExceeded(1))));
    EXPECT_FALSE(budgetNoticeParked());
    // Not being parked could also mean the notice was lost, so it is checked to be the one visible
    // notice again.
    const auto visible = m_centre.visible();
    ASSERT_EQ(visible.size(), 1u);
    EXPECT_EQ(visible.front().id, AppNoticeCenter::storageBudgetId);
}

} // namespace
