/*
 * Renders the download panel in a real Qt Quick window and checks its texts, visibility and
 * clicks, finding items by key. Tests put a state into the fake downloads before show() builds the
 * model and window; the panel reads the model, and clicks travel back to the fake, which counts
 * them. After a later state change settle() must run the event loop before the panel is read
 * again. The rail bar test needs no model and loads its own small scene.
 */
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/views/downloads/session_download_dialog_model.h"
#include "tests/fakes/fake_session_download_container.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// Holds one media entry with 40 of its 90 minutes downloaded, whatever the status. The percentage
// check depends on these numbers: 40 / 90 = 0.444, shown as 44.4%.
SessionDownloadProgress recordOf(DownloadStatus status, bool final = true,
                                 std::int64_t bytes = 700LL * 1024 * 1024)
{
    SessionDownloadProgress progress;
    progress.status = status;
    progress.media = {{"media_a", 90min, 40min, bytes}};
    progress.media.front().manifestIsFinal = final;
    return progress;
}

// The baseline has both sources required and reachable, so no connectivity warning shows until a
// test changes it. In requiredSources and availability the first flag is the server and the second
// the recorder; the third availability flag brings up the mobile warning.
SessionDownloadView panelDerby(std::optional<SessionDownloadProgress> progress)
{
    SessionDownloadView view;
    view.sessionName = "Derby U17";
    view.downloadEnabled = true;
    view.media = {"media_a"};
    view.requiredSources = {true, true};
    view.availability = {true, true, false};
    view.totalDuration = 90min;
    view.progress = std::move(progress);
    return view;
}

// The workspace's download panel in a side-bar sized window, over the view model the workspace
// gives it and a state holder the test steers.
class DownloadPanelViewTest : public testing::Test
{
protected:
    // The import path must be known before a component is loaded, or "import Zavro" cannot be
    // resolved.
    void SetUp() override
    {
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
    }
    void TearDown() override
    {
        // The window goes first because its items are bound to the model; the model is closed and
        // freed once nothing on screen reads it.
        m_window.reset();
        // The rail bar test never builds a model, so the pointer can be null here.
        if (m_model)
            m_model->close();
        m_model.reset();
    }

    // Can be called several times in one test, each time with a new model and window. The old
    // window is dropped before the old model for the same reason as in TearDown(). A failed ASSERT
    // leaves this helper but not the test, which is why the lookups below cope with a missing
    // window.
    void show(bool dark, const char *language = "de")
    {
        m_window.reset();
        m_model.reset();
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        // The texts are passed as a function rather than a reference, so the model gets those of
        // the current language whenever it asks.
        m_model = std::make_unique<SessionDownloadDialogModel>(
            m_factory.create("team_a", "session_a"), m_sheet,
            [this]() -> const AppLocalizations & {
                return AppTranslator::of(m_engine).localizations();
            },
            QColor(0x9E9E9E));
        QQmlComponent component(&m_engine);
        // The theme is written into the QML source, so switching between dark and light takes
        // another show(). The model starts as null and is exposed through an alias, because a C++
        // pointer cannot be spelled in QML text.
        component.setData(
            QByteArray("import QtQuick\nimport QtQuick.Controls\nimport Zavro\n"
                       "ApplicationWindow { id: w; width: 320; height: 560; visible: true\n"
                       "  property alias model: panel.model\n"
                       "  color: panel.Theme.current.surface\n"
                       "  DownloadPanel { id: panel; anchors.fill: parent; model: null;"
                       " page: null; Theme.current: AppTheme { dark: ") +
                (dark ? "true" : "false") + " } }\n}\n",
            QUrl());
        // The cast gives null both when the QML fails to load and when its root is not a window;
        // errorString() then tells why loading failed.
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        m_window->setProperty("model", QVariant::fromValue(m_model.get()));
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        settle();
    }
    // Keeps processing events for 200 ms, so that bindings, layout and short animations can catch
    // up before the next check.
    static void settle() { QTest::qWait(200); }

    // Null when there is no window or no such item. shows() and enabled() turn that into false and
    // textOf() into a marker, so a wrong key fails an expectation instead of crashing.
    QQuickItem *item(const char *key) const
    {
        return m_window ? findItem(*m_window, QString::fromUtf8(key)) : nullptr;
    }
    bool shows(const char *key) const
    {
        auto *found = item(key);
        // Qt reports an item as invisible when one of its parents is hidden, so this also covers a
        // key inside a collapsed section.
        return found && found->isVisible();
    }
    QString textOf(const char *key) const
    {
        auto *found = item(key);
        // The marker keeps an absent item apart from one whose text is empty.
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }
    bool enabled(const char *key) const
    {
        auto *found = item(key);
        return found && found->isEnabled();
    }
    // Refuses to click an item the user could not see, then waits, so the caller can check the
    // result right away.
    void click(const char *key)
    {
        auto *target = item(key);
        ASSERT_TRUE(target && target->isVisible()) << key;
        clickCentre(*m_window, *target);
        settle();
    }
    void screenshot(const QString &name) const
    {
        ASSERT_TRUE(m_window);
        EXPECT_TRUE(saveScreenshot(*m_window, name)) << name.toStdString();
    }

    // The order matters: m_downloads is copied from the factory above it, and the engine precedes
    // the model and window so that it outlives them on destruction.
    FakeSessionDownloadContainerFactory m_factory;
    std::shared_ptr<FakeSessionDownloads> m_downloads = m_factory.downloads;
    std::shared_ptr<FakeStorageFullSheet> m_sheet = std::make_shared<FakeStorageFullSheet>();
    QQmlEngine m_engine;
    std::unique_ptr<SessionDownloadDialogModel> m_model;
    std::unique_ptr<QQuickWindow> m_window;
};

TEST_F(DownloadPanelViewTest, StatusTextsAndPercentageFollowTheRecordInBothLanguages)
{
    struct Case
    {
        std::optional<SessionDownloadProgress> record;
        const char *german;
        const char *english;
    };
    // Completed is listed twice because its text also depends on whether the manifest is final: a
    // recording that still grows is complete only up to now. A missing record reads as idle.
    const Case cases[] = {
        {std::nullopt, "Inaktiv", "Idle"},
        {recordOf(DownloadStatus::Reconciling), "Lokale Dateien werden geprüft …",
         "Checking local files…"},
        {recordOf(DownloadStatus::Pending), "Ausstehend", "Pending"},
        {recordOf(DownloadStatus::Downloading), "Wird heruntergeladen...", "Downloading..."},
        {recordOf(DownloadStatus::Paused), "Pausiert – Quelle nicht erreichbar",
         "Paused — source unavailable"},
        {recordOf(DownloadStatus::Completed, true), "Abgeschlossen", "Completed"},
        {recordOf(DownloadStatus::Completed, false), "Bis zum aktuellen Aufnahmestand vollständig",
         "Complete up to the current recording state"},
        {recordOf(DownloadStatus::Failed), "Fehlgeschlagen", "Failed"},
        {recordOf(DownloadStatus::Cancelled), "Abgebrochen", "Cancelled"},
    };
    // The language is fixed by show(), so the outer loop rebuilds the panel once per language,
    // while the records change under the same window.
    for (const char *language : {"de", "en"}) {
        m_downloads->state.add(SessionDownloadState{panelDerby(std::nullopt)});
        show(false, language);
        EXPECT_EQ(textOf("shared.menu_scaffold.title"), "Downloads");
        for (const auto &c : cases) {
            SCOPED_TRACE(std::string(language) + " " + c.english);
            m_downloads->state.add(SessionDownloadState{panelDerby(c.record)});
            settle();
            EXPECT_EQ(textOf("scene_container.download.status"),
                      QString::fromUtf8(std::string(language) == "de" ? c.german : c.english));
            // 40 of 90 minutes, with exactly one decimal; nothing before the first record.
            EXPECT_EQ(textOf("scene_container.download.percent"), c.record ? "44.4%" : "0.0%");
            // Without a record there is nothing to delete, so the button is absent in the idle
            // case.
            EXPECT_EQ(shows("scene_container.download.delete_files_button"), c.record.has_value());
        }
    }
}

TEST_F(DownloadPanelViewTest, WarningsDeletionAndTheSwitchInBothThemes)
{
    for (const bool dark : {false, true}) {
        SCOPED_TRACE(dark ? "dark" : "light");
        const QString theme = dark ? "dark" : "light";
        auto view = panelDerby(recordOf(DownloadStatus::Downloading));
        // Both required sources are unreachable, so the warning names the two together, and the
        // third flag adds the mobile warning with its settings button.
        view.availability = {false, false, true};
        m_downloads->state.add(SessionDownloadState{view});
        // The fake lives through both themes, so the count left by the first has to be cleared.
        m_downloads->deletes = 0;
        show(dark);
        EXPECT_TRUE(shows("scene_container.download.mobile_warning"));
        EXPECT_TRUE(shows("scene_container.download.open_data_settings_button"));
        EXPECT_EQ(textOf("scene_container.download.connectivity_warning.text"),
                  "Server und Rekorder nicht verbunden");
        EXPECT_EQ(textOf("scene_container.download.enable_switch"), "Downloads aktivieren");
        screenshot("download_panel_downloading_de_" + theme);

        // Only the recorder required and one source back: no warning.
        m_downloads->updateView([](SessionDownloadView &v) {
            // The server is as unreachable as before but no longer required, so the text names the
            // recorder alone.
            v.requiredSources = {false, true};
            v.availability = {false, false, false};
        });
        settle();
        EXPECT_EQ(textOf("scene_container.download.connectivity_warning.text"),
                  "Rekorder nicht verbunden");
        // The recorder is back. The server is still away, but a source that is not required raises
        // no warning.
        m_downloads->updateView([](SessionDownloadView &v) { v.availability = {false, true}; });
        settle();
        EXPECT_FALSE(shows("scene_container.download.connectivity_warning"));
        EXPECT_FALSE(shows("scene_container.download.mobile_warning"));

        // Deleting asks first; cancelling keeps the files.
        click("scene_container.download.delete_files_button");
        ASSERT_TRUE(shows("scene_container.download.delete_cancel_button"));
        screenshot("download_panel_delete_confirm_de_" + theme);
        click("scene_container.download.delete_cancel_button");
        EXPECT_EQ(m_downloads->deletes, 0);
        click("scene_container.download.delete_files_button");
        click("scene_container.download.delete_confirm_button");
        // The confirmed deletion is counted at once but stays in progress until finishDeleting(),
        // which leaves time to check the busy look.
        EXPECT_EQ(m_downloads->deletes, 1);
        EXPECT_EQ(textOf("scene_container.download.status"), "Wird gelöscht...");
        EXPECT_TRUE(shows("scene_container.download.delete_files_button.spinner"));
        // While files are being deleted these controls are locked, so neither a second deletion
        // nor a toggle can start in between.
        for (const char *key : {"scene_container.download.enable_switch",
                                "scene_container.download.delete_files_button",
                                "scene_container.download.share_diagnostics_button"}) {
            EXPECT_FALSE(enabled(key)) << key;
        }
        screenshot("download_panel_deleting_de_" + theme);
        m_downloads->finishDeleting();
        settle();
        // With the deletion done the record is gone, which removes the button, and the switch has
        // turned itself off.
        EXPECT_FALSE(shows("scene_container.download.delete_files_button"));
        EXPECT_FALSE(item("scene_container.download.enable_switch")->property("checked").toBool());
        screenshot("download_panel_idle_de_" + theme);
    }
}

TEST_F(DownloadPanelViewTest, TheSwitchRetriesOnceAfterTheSheetFreedRoom)
{
    auto view = panelDerby(std::nullopt);
    view.downloadEnabled = false;
    m_downloads->state.add(SessionDownloadState{view});
    show(false);
    // One answer is used up per attempt. The click fails, the first sheet reports success, the
    // retry fails too and the second sheet appears; its answer leads to no third attempt.
    m_downloads->toggleAnswers = {Failure::storageBudgetExceeded(10),
                                  Failure::storageBudgetExceeded(5)};
    m_sheet->answers = {true, true};
    click("scene_container.download.enable_switch");
    // The retry and the second sheet follow asynchronously, so the test waits for the sheet count
    // instead of a fixed time.
    EXPECT_TRUE(runUntil([&] { return m_sheet->shown.size() == 2; }));
    settle();
    // Two attempts, two sheets, and the switch stays off.
    EXPECT_EQ(m_downloads->toggles, 2);
    EXPECT_FALSE(item("scene_container.download.enable_switch")->property("checked").toBool());
    click("scene_container.download.enable_switch");
    // No failure is queued any more, so this click succeeds at its first attempt and brings the
    // total to three.
    EXPECT_EQ(m_downloads->toggles, 3);
    EXPECT_TRUE(item("scene_container.download.enable_switch")->property("checked").toBool());
}

TEST_F(DownloadPanelViewTest, AFailedStateShowsOnlyItsText)
{
    struct Case
    {
        Failure failure;
        const char *text;
        bool muted;
    };
    // Both failures show their own message; a source that is merely not ready yet is muted, a
    // network failure is not.
    const Case cases[] = {
        {Failure::network("Keine Verbindung"), "Keine Verbindung", false},
        {Failure::downloadSourceNotReady("Quelle noch nicht bereit"), "Quelle noch nicht bereit",
         true},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(c.text);
        m_downloads->state.add(SessionDownloadState{SessionDownloadFailed{c.failure}});
        show(true);
        EXPECT_EQ(textOf("scene_container.download.failure"), QString::fromUtf8(c.text));
        EXPECT_EQ(m_model->failureMuted(), c.muted);
        // The normal controls have to disappear, not just stand beside the message.
        EXPECT_FALSE(shows("scene_container.download.enable_switch"));
        EXPECT_FALSE(shows("scene_container.download.status"));
    }
    screenshot("download_panel_failed_de_dark");
    // Loading is a state of its own, apart from failure, and needs a fresh show() here because the
    // theme changes as well.
    m_downloads->state.add(SessionDownloadState{SessionDownloadLoading{}});
    show(false);
    EXPECT_TRUE(shows("scene_container.download.loading"));
}

TEST_F(DownloadPanelViewTest, TheRailBarDrawsItsColourAndFill)
{
    // Built by hand since no download state is involved, but still stored in m_window so that
    // item(), screenshot() and TearDown() work as usual.
    QQmlComponent component(&m_engine);
    component.setData("import QtQuick\nimport QtQuick.Controls\nimport Zavro\n"
                      "ApplicationWindow { id: w; width: 120; height: 80; visible: true\n"
                      "  color: Theme.current.surface\n"
                      "  Theme.current: AppTheme { dark: true }\n"
                      "  Row { anchors.centerIn: parent; spacing: 10\n"
                      "    SubMenuButton { objectName: \"amber\"; icon: 0xF0B7D;"
                      " bar: true; barColor: \"#FFC107\"; barFill: 0.25 }\n"
                      "    SubMenuButton { objectName: \"green\"; icon: 0xF0B7D;"
                      " bar: true; barColor: \"#4CAF50\"; barFill: 1; selected: true }\n"
                      "  }\n}\n",
                      QUrl());
    m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
    ASSERT_TRUE(m_window) << component.errorString().toStdString();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    // The fill is looked up under the button's objectName plus a suffix, which keeps the two bars
    // apart.
    auto *amber = item("amber.bar.fill");
    auto *green = item("green.bar.fill");
    ASSERT_TRUE(amber && green);
    EXPECT_EQ(amber->property("color").value<QColor>(), QColor(0xFF, 0xC1, 0x07));
    // The width is the fill share of a 24 pixel bar: 0.25 * 24 = 6, and 1 * 24 = 24 for the green
    // one.
    EXPECT_DOUBLE_EQ(amber->width(), 6.0);
    EXPECT_DOUBLE_EQ(green->width(), 24.0);
    screenshot("download_rail_bar_dark");
}

} // namespace
