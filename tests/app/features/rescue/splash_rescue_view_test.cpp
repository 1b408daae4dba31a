/*
 * Loads the rescue page in a real window and checks it through the texts, the visibility and the
 * clicks a user would meet. SetUp writes files of known size, builds the cubit on them, loads the
 * page with that cubit and waits for the scan, so each test starts with final figures. Taps go
 * through the window to the cubit, and the tests then read the result from the cubit, the page or
 * both. The translator belongs to the QML engine, so one language switch has to reach the page's
 * own texts and those supplied by the cubit.
 */
#include "app/features/rescue/splash_rescue_cubit.h"

#include "app/shared/l10n/app_translator.h"
#include "core/disk/boot_recovery_log.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>
#include <QTemporaryDir>
#include <QTest>

#include <filesystem>
#include <fstream>

using namespace zavro;
using namespace zavro::test;

namespace {

// The cubit awaits its actions through this runner, which simply awaits them in turn.
QCoro::Task<RescueActionResult> runDirectly(RescueAction action)
{
    co_return co_await action();
}

class SplashRescueViewTest : public testing::Test
{
protected:
    // The order matters: the files must exist before the scan, and the import path and the
    // language must be set before the page is created.
    void SetUp() override
    {
        const auto data = std::filesystem::path(m_dir.path().toStdString()) / "data";
        std::filesystem::create_directories(data / "media_downloads" / "s1");
        // The stream is a temporary, closed at the end of the statement, so all 3 * 1024 * 1024
        // bytes are written before anything measures them. The page shows them as 3.0 MB.
        std::ofstream(data / "media_downloads" / "s1" / "seg.ts")
            << std::string(3 * 1024 * 1024, 'v');
        // 200 * 1024 bytes, shown as 200 kB. The content is plain text, which suffices for the
        // size but makes the count of unconfirmed changes fail.
        std::ofstream(data / "zavro_db.sqlite") << std::string(200 * 1024, 'd');
        m_cubit = std::make_unique<SplashRescueCubit>(
            SplashRescueSetup{RescueReason::PreFlightDiskFull, data.string(),
                              std::make_shared<BootRecoveryLog>(
                                  (data / "boot_recovery.log").string(), [](std::exception_ptr) {}),
                              runDirectly, "de", [](std::exception_ptr) {}});

        // The inline QML imports Zavro, which is looked up along the engine's import paths when
        // the component compiles.
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        // As the host does: the engine speaks the rescue's language.
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(m_cubit->language()).ok());
        QQmlComponent component(&m_engine);
        component.setData(R"(
            import QtQuick
            import Zavro
            Window {
                id: window
                required property SplashRescueCubit cubit
                width: 900; height: 900; visible: true
                SplashRescueApp { anchors.fill: parent; cubit: window.cubit }
            })",
                          QUrl::fromLocalFile(m_dir.filePath(QStringLiteral("rescue_test.qml"))));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // `cubit` is a required property, so it has to be passed at creation. The cast gives null
        // for a root that is no window, and the next assertion catches that.
        m_window.reset(qobject_cast<QQuickWindow *>(component.createWithInitialProperties(
            {{QStringLiteral("cubit"), QVariant::fromValue(m_cubit.get())}})));
        ASSERT_TRUE(m_window) << component.errorString().toStdString();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // Sizes read before the scan ends would not be final.
        ASSERT_TRUE(runUntil([&] { return !m_cubit->scanning(); }));
    }

    /// An element by its key: the object tree finds popups, the item tree finds delegates.
    QQuickItem *item(const QString &key) { return findItem(*m_window, key); }
    // The key must name an existing element, because the result is used without a check.
    QString textOf(const QString &key) { return item(key)->property("text").toString(); }

    // A missing element ends only this helper; the test is marked as failed but its next lines
    // still run.
    void tap(const QString &key)
    {
        auto *target = item(key);
        ASSERT_TRUE(target) << key.toStdString();
        clickCentre(*m_window, *target);
    }

    void screenshot(const QString &name)
    {
        EXPECT_TRUE(saveScreenshot(*m_window, name)) << name.toStdString();
    }

    // Members are destroyed from the last to the first: the window, the engine, the cubit the
    // window binds to, and then the folder.
    QTemporaryDir m_dir;
    std::unique_ptr<SplashRescueCubit> m_cubit;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(SplashRescueViewTest, ShowsTheUsageAndThreeActionsInGermanAndEnglish)
{
    for (const auto *key : {"rescue.page.action.delete_downloads", "rescue.page.action.clear_cache",
                            "rescue.page.action.reset", "rescue.page.usage_card"}) {
        auto *found = item(QString::fromLatin1(key));
        ASSERT_TRUE(found) << key;
        EXPECT_TRUE(found->isVisible()) << key;
    }
    // German comes from the "de" in the cubit's setup, which SetUp passes on to the engine.
    EXPECT_EQ(textOf(QStringLiteral("rescue.page.title")), QStringLiteral("Gerätespeicher voll"));
    EXPECT_EQ(textOf(QStringLiteral("rescue.page.usage.videos.value")), QStringLiteral("3.0 MB"));
    EXPECT_EQ(textOf(QStringLiteral("rescue.page.usage.database.value")), QStringLiteral("200 kB"));
    EXPECT_EQ(textOf(QStringLiteral("rescue.page.action.reset.title")),
              QStringLiteral("App vollständig zurücksetzen"));
    screenshot(QStringLiteral("rescue_screen_de"));

    // The language changes while the page is open: the view's own texts and the cubit's follow.
    ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("en").ok());
    // Read straight after the switch with no wait between, so the bindings have to update within
    // setLanguage.
    EXPECT_EQ(textOf(QStringLiteral("rescue.page.title")), QStringLiteral("Device storage full"));
    EXPECT_EQ(textOf(QStringLiteral("rescue.page.reason")),
              QStringLiteral("Not enough free space available at startup."));
    EXPECT_EQ(textOf(QStringLiteral("rescue.page.action.reset.title")),
              QStringLiteral("Reset app completely"));
    screenshot(QStringLiteral("rescue_screen_en"));

    // Switching back shows that the change works in both directions on the same open page.
    ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("de").ok());
    EXPECT_EQ(textOf(QStringLiteral("rescue.page.title")), QStringLiteral("Gerätespeicher voll"));
}

TEST_F(SplashRescueViewTest, TappingResetAsksFirstAndSaysWhatWouldBeLost)
{
    ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("en").ok());
    tap(QStringLiteral("rescue.page.action.reset"));
    ASSERT_EQ(m_cubit->state().confirming, RescueActionKind::Reset);
    // Confirming is blocked while the count runs, so the text is final only after this.
    ASSERT_TRUE(runUntil([&] { return m_cubit->canConfirm(); }));
    auto *dialogText = item(QStringLiteral("rescue.page.confirm_dialog.text"));
    ASSERT_TRUE(dialogText);
    // The file is no database, so the count fails, and the dialog says so instead of claiming 0.
    EXPECT_TRUE(dialogText->property("text").toString().contains(
        QStringLiteral("could not be determined")));
    screenshot(QStringLiteral("rescue_screen_reset_dialog"));

    tap(QStringLiteral("rescue.page.confirm_dialog.cancel"));
    // Cancelling clears the pending action, and the cubit is not busy, so no reset has begun.
    EXPECT_FALSE(m_cubit->state().confirming);
    EXPECT_FALSE(m_cubit->busy());
}

TEST_F(SplashRescueViewTest, ConfirmingDeleteVideosFreesThemAndShowsTheMessage)
{
    ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage("en").ok());
    tap(QStringLiteral("rescue.page.action.delete_downloads"));
    ASSERT_TRUE(runUntil([&] { return m_cubit->canConfirm(); }));
    // Lets the dialog handle its pending events before its button is clicked.
    QCoreApplication::processEvents();
    tap(QStringLiteral("rescue.page.confirm_dialog.confirm"));
    // A new scan follows the action, so both conditions are needed before the page is at rest.
    ASSERT_TRUE(runUntil([&] { return m_cubit->state().outcome && !m_cubit->scanning(); }));
    // The freed amount equals the one video segment of 3 * 1024 * 1024 bytes.
    EXPECT_EQ(m_cubit->messageText(), QStringLiteral("3.0 MB freed"));
    EXPECT_TRUE(item(QStringLiteral("rescue.page.message"))->isVisible());
    screenshot(QStringLiteral("rescue_screen_after_delete"));
}
