/*
 * Shows the real QML dialog in a small window and checks it through item keys, clicks and
 * screenshots, while fakes supply the states and count the calls. A test calls showWindow(), sets
 * a state on m_downloads and then calls openDialog(); the other helpers look items up in that
 * window. The dialog runs as a task whose end sets m_closed, and the tests wait on that flag
 * before opening the next one. Changes of state and clicks are followed by settle(), so that the
 * checks see the updated items.
 */
#include "app/shared/l10n/app_translator.h"
#include "app/shared/views/downloads/session_download_dialogs.h"
#include "tests/fakes/fake_session_download_container.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"

#include <gtest/gtest.h>

#include <QCoro/QCoroTask>
#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTest>

using namespace zavro;
using namespace zavro::test;
using namespace std::chrono_literals;

namespace {

// A view that brings up the dialog's optional parts together: both sources are required and down,
// which gives the warning, and downloaded bytes are present, which gives the delete button. 40 of
// 90 minutes reads as 44.4%.
SessionDownloadView dialogDerby()
{
    SessionDownloadView view;
    view.sessionName = "Derby U17";
    view.downloadEnabled = true;
    view.media = {"media_a"};
    view.requiredSources = {true, true};
    view.availability = {false, false};
    view.totalDuration = 90min;
    SessionDownloadProgress progress;
    progress.status = DownloadStatus::Downloading;
    progress.media = {{"media_a", 90min, 40min, 700LL * 1024 * 1024}};
    view.progress = progress;
    return view;
}

// The dialog over a plain window, opened the way a screen opens it, with a state holder the
// test steers.
class SessionDownloadDialogViewTest : public testing::Test
{
protected:
    // German is the starting language, and a test that sets no other language expects German
    // texts. The services share the fixture's fakes, so what a test sets on m_downloads or m_sheet
    // is what the dialog meets.
    void SetUp() override
    {
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
        m_services.containers = m_factory;
        m_services.storageFullSheet = m_sheet;
    }
    void TearDown() override
    {
        // The dialog is closed by a key press sent to the window, so this has to come before the
        // window is destroyed.
        closeDialog();
        m_window.reset();
    }

    void showWindow(bool dark)
    {
        // Lets a test call this repeatedly: a dialog still open is ended properly before its
        // window is replaced.
        closeDialog();
        m_window.reset();
        QQmlComponent component(&m_engine);
        component.setData(dark ? "import QtQuick\nimport QtQuick.Controls\nApplicationWindow { "
                                 "width: 640; height: 520; visible: true; color: \"#101418\" }\n"
                               : "import QtQuick\nimport QtQuick.Controls\nApplicationWindow { "
                                 "width: 640; height: 520; visible: true; color: \"#F5F7FA\" }\n",
                          QUrl());
        // create() hands ownership to the caller. If the QML does not load, the pointer stays
        // empty and the next check prints the component's errors.
        m_window.reset(qobject_cast<QQuickWindow *>(component.create()));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
    }
    void openDialog(bool dark)
    {
        // Each opening gets its own flag, and the callback holds a share of it. A late end of an
        // earlier dialog therefore cannot mark the current one as closed, and the flag outlives a
        // reassignment of m_closed. The window is the callback's context, so nothing is called
        // once it is gone.
        m_closed = std::make_shared<bool>(false);
        QCoro::connect(showSessionDownloadDialog(m_window->contentItem(), m_services, "team_a",
                                                 "session_a", dark),
                       m_window.get(), [closed = m_closed] { *closed = true; });
        settle();
    }
    void closeDialog()
    {
        // Nothing to do before the first opening, after a dialog has ended or without a window. A
        // second Escape would otherwise go to a window with no dialog.
        if (!m_closed || *m_closed || !m_window)
            return;
        QTest::keyClick(m_window.get(), Qt::Key_Escape);
        EXPECT_TRUE(runUntil([&] { return *m_closed; }));
    }
    // Keeps the event loop running for 250 ms instead of just sleeping, so queued work and redraws
    // go on meanwhile.
    static void settle() { QTest::qWait(250); }

    QQuickItem *item(const char *key) const { return findItem(*m_window, QString::fromUtf8(key)); }
    // False both for an item that does not exist and for one that is hidden.
    bool shows(const char *key) const
    {
        auto *found = item(key);
        return found && found->isVisible();
    }
    QString textOf(const char *key) const
    {
        auto *found = item(key);
        // The placeholder makes a failed comparison tell a missing item from one with an empty
        // text. Visibility is not considered here.
        return found ? found->property("text").toString() : QStringLiteral("<missing>");
    }
    void click(const char *key)
    {
        auto *target = item(key);
        // A missing or hidden target fails with its key, and no click is sent.
        ASSERT_TRUE(target && target->isVisible()) << key;
        clickCentre(*m_window, *target);
        settle();
    }
    void screenshot(const QString &name) const
    {
        EXPECT_TRUE(saveScreenshot(*m_window, name)) << name.toStdString();
    }

    std::shared_ptr<FakeSessionDownloadContainerFactory> m_factory =
        std::make_shared<FakeSessionDownloadContainerFactory>();
    std::shared_ptr<FakeSessionDownloads> m_downloads = m_factory->downloads;
    std::shared_ptr<FakeStorageFullSheet> m_sheet = std::make_shared<FakeStorageFullSheet>();
    SessionDownloadDialogServices m_services;
    std::shared_ptr<bool> m_closed;
    // Declared before m_window, so that on destruction the window, which this engine created, goes
    // first.
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(SessionDownloadDialogViewTest, EveryStateIsFoundByItsKeysInBothLanguagesAndThemes)
{
    struct Case
    {
        const char *language;
        bool dark;
        const char *status;
        const char *warning;
        const char *deleteText;
    };
    const Case cases[] = {
        {"de", false, "Wird heruntergeladen...", "Server und Rekorder nicht verbunden",
         "Dateien löschen"},
        {"de", true, "Wird heruntergeladen...", "Server und Rekorder nicht verbunden",
         "Dateien löschen"},
        {"en", false, "Downloading...", "Server and recorder not connected", "Delete Files"},
        {"en", true, "Downloading...", "Server and recorder not connected", "Delete Files"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.dark ? " dark" : " light"));
        // Set before the window and dialog are built, since the previous row may have left the
        // other language active.
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(c.language).ok());
        // Yields names such as de_light, which keep the screenshots of the four rows apart.
        const QString suffix = QStringLiteral("%1_%2").arg(c.language, c.dark ? "dark" : "light");
        showWindow(c.dark);

        // The previous row ended on a failure and the fake keeps its last state, so without this
        // the dialog would open on the error.
        m_downloads->state.add(SessionDownloadState{SessionDownloadLoading{}});
        openDialog(c.dark);
        EXPECT_TRUE(shows("shared.session_download_dialog.loading"));
        EXPECT_FALSE(shows("shared.session_download_dialog.close_button"));

        // The same open dialog moves from loading to loaded; it is not opened again.
        m_downloads->state.add(SessionDownloadState{dialogDerby()});
        settle();
        EXPECT_FALSE(shows("shared.session_download_dialog.loading"));
        EXPECT_EQ(textOf("shared.session_download_dialog.title"), "Derby U17");
        EXPECT_TRUE(shows("shared.session_download_dialog.enable_download_switch"));
        EXPECT_EQ(textOf("shared.session_download_dialog.status"), QString::fromUtf8(c.status));
        EXPECT_EQ(textOf("shared.session_download_dialog.percent"), "44.4%");
        EXPECT_EQ(textOf("shared.session_download_dialog.connectivity_warning.text"),
                  QString::fromUtf8(c.warning));
        EXPECT_EQ(textOf("shared.session_download_dialog.delete_files_button"),
                  QString::fromUtf8(c.deleteText));
        EXPECT_TRUE(shows("shared.download_pills.pill.1"));
        EXPECT_TRUE(shows("shared.session_download_dialog.close_button"));
        screenshot("session_download_dialog_" + suffix);
        click("shared.session_download_dialog.close_button");
        // The first dialog must have ended before openDialog() below replaces the flag.
        EXPECT_TRUE(runUntil([&] { return *m_closed; }));

        // Set while no dialog is open, so the second opening starts directly on the error, which
        // has a close button with a key of its own.
        m_downloads->state.add(
            SessionDownloadState{SessionDownloadFailed{Failure::network("No connection")}});
        openDialog(c.dark);
        EXPECT_EQ(textOf("shared.session_download_dialog.error_message"), "No connection");
        EXPECT_TRUE(shows("shared.session_download_dialog.error_close_button"));
        screenshot("session_download_dialog_error_" + suffix);
        click("shared.session_download_dialog.error_close_button");
        EXPECT_TRUE(runUntil([&] { return *m_closed; }));
    }
    // Four rows with two openings each make 8, so both close buttons release the container exactly
    // once.
    EXPECT_EQ(m_downloads->closes, 8);
    EXPECT_EQ(m_downloads->created.front(),
              std::make_pair(std::string("team_a"), std::string("session_a")));
}

TEST_F(SessionDownloadDialogViewTest, TheSwitchTogglesAndDeletingAsksFirst)
{
    showWindow(false);
    m_downloads->state.add(SessionDownloadState{dialogDerby()});
    openDialog(false);

    // No room: the sheet comes up; nothing freed, nothing more.
    m_downloads->toggleAnswers = {Failure::storageBudgetExceeded(1024)};
    click("shared.session_download_dialog.enable_download_switch");
    EXPECT_EQ(m_downloads->toggles, 1);
    EXPECT_EQ(m_sheet->shown, (std::vector<FailureKind>{FailureKind::StorageBudgetExceeded}));
    // The switch shows the state of the download, not the click: the failed toggle leaves it on.
    EXPECT_TRUE(item("shared.session_download_dialog.enable_download_switch")
                    ->property("checked")
                    .toBool());
    // No failure is queued now, so the same click gets through and switches downloads off.
    click("shared.session_download_dialog.enable_download_switch");
    EXPECT_EQ(m_downloads->toggles, 2);
    EXPECT_FALSE(item("shared.session_download_dialog.enable_download_switch")
                     ->property("checked")
                     .toBool());
    // Switched on again, so that the last check below can show that deleting is what turns it off.
    click("shared.session_download_dialog.enable_download_switch");

    // Cancel keeps the files.
    click("shared.session_download_dialog.delete_files_button");
    ASSERT_TRUE(shows("shared.session_download_dialog.delete_confirm.cancel_button"));
    screenshot("session_download_dialog_delete_confirm_de");
    click("shared.session_download_dialog.delete_confirm.cancel_button");
    EXPECT_EQ(m_downloads->deletes, 0);

    click("shared.session_download_dialog.delete_files_button");
    // Only the confirmation starts the deletion. The fake then stays in the deleting state, which
    // gives time to check the spinner and the locked controls.
    click("shared.session_download_dialog.delete_confirm.confirm_button");
    EXPECT_EQ(m_downloads->deletes, 1);
    EXPECT_TRUE(shows("shared.session_download_dialog.delete_files_button.spinner"));
    EXPECT_FALSE(item("shared.session_download_dialog.delete_files_button")->isEnabled());
    EXPECT_FALSE(item("shared.session_download_dialog.enable_download_switch")->isEnabled());
    EXPECT_EQ(textOf("shared.session_download_dialog.status"), "Wird gelöscht...");
    screenshot("session_download_dialog_deleting_de");

    // With the files gone there is nothing left to delete, so the button disappears and the switch
    // falls back to off.
    m_downloads->finishDeleting();
    settle();
    EXPECT_FALSE(shows("shared.session_download_dialog.delete_files_button"));
    EXPECT_FALSE(item("shared.session_download_dialog.enable_download_switch")
                     ->property("checked")
                     .toBool());
}
