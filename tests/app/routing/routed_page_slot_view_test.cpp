/*
 * Shows a real page slot in a software-rendered window and checks what the user sees when the page
 * for the current route cannot be built. The router starts on a route whose page needs a service,
 * the factory gets an empty locator, and the slot then shows its fallback and logs the reason. The
 * fixture collects the slot's log records, while show replaces the window for each language and
 * theme. Router, factory and engine live on across these windows.
 */
#include "app/routing/routed_page_slot.h"

#include "app/routing/app_router.h"
#include "app/routing/app_router_controller.h"
#include "app/routing/page_factory.h"
#include "app/shared/l10n/app_translator.h"
#include "core/locator/service_locator.h"
#include "core/log/log_hub.h"

#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>

using namespace zavro;
using namespace zavro::test;

namespace {

/// The page slot over the App's real page factory and router, but a locator without services:
/// every page with containers fails to build, as one does whose service is missing.
class RoutedPageSlotViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // Qt needs the graphics API chosen before the first QQuickWindow is constructed, so this
        // comes ahead of any show call.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        // The hub outlives the fixture and the listener captures this, so TearDown has to cancel
        // the subscription. Filtering by key keeps records of other components from disturbing the
        // counts in the test.
        m_logs = LogHub::instance().records().listen([this](const LogRecord &record) {
            if (record.key == "RoutedPageSlot")
                m_slotLog.push_back(record);
        });
    }
    void TearDown() override
    {
        closeTestWindow(m_window);
        m_logs.cancel();
    }

    // The ASSERT checks in here return from this method alone, not from the test, so a caller has
    // to check m_window again before using it.
    void show(const char *language, bool dark)
    {
        // Closes the window of the previous round; on the first call m_window is still null.
        closeTestWindow(m_window);
        // The language is set before the window is created, so the page's texts are already in it
        // when they are first built.
        ASSERT_TRUE(AppTranslator::of(m_engine).setLanguage(language).ok());
        m_window = createWindowFrom(m_engine,
                                    "import QtQuick\nimport Zavro\nWindow {\n id: host\n"
                                    " width: 800; height: 600; visible: true\n"
                                    " required property PageFactory factory\n"
                                    " required property AppRouterController router\n"
                                    " property bool dark: false\n"
                                    " Theme.current: AppTheme { dark: host.dark }\n"
                                    " RoutedPageSlot { objectName: \"routing.page_slot\";"
                                    " anchors.fill: parent; factory: host.factory;"
                                    " router: host.router }\n}\n",
                                    QStringLiteral("routed_page_slot_view_test"),
                                    {{"factory", QVariant::fromValue(&m_factory)},
                                     {"router", QVariant::fromValue(&m_router)},
                                     {"dark", dark}});
        ASSERT_TRUE(m_window);
    }
    // Needs a shown window. A missing item gives an empty string, so a check for non-empty text
    // also fails when the label does not exist.
    QString text(const char *key) const
    {
        const auto *label = findItem(*m_window, QString::fromLatin1(key));
        return label ? label->property("text").toString() : QString();
    }

    QQmlEngine m_engine;
    ServiceLocator m_locator;
    // The router starts on the route under test, and its callback answers nullopt for every
    // location, so nothing moves it away before the button is tapped.
    AppRouterController m_router{std::make_unique<AppRouter>(
        "/home/private-tags", [](std::string_view) { return std::optional<std::string>(); })};
    // Declared after the locator and the router it is built from: members are constructed in this
    // order and destroyed in reverse, so both exist for the factory's whole life.
    PageFactory m_factory{PageFactory::Inputs{m_locator, &m_router}};
    Subscription m_logs;
    std::vector<LogRecord> m_slotLog;
    std::unique_ptr<QQuickWindow> m_window;
};

} // namespace

TEST_F(RoutedPageSlotViewTest, APageThatCannotBeBuiltSaysSoInTheAppsLanguageAndLeadsHome)
{
    struct Case
    {
        const char *language;
        bool dark;
        const char *title;
        const char *button;
    };
    const Case cases[] = {
        {"de", false, "Diese Seite konnte nicht geöffnet werden.", "Zur Startseite"},
        {"de", true, "Diese Seite konnte nicht geöffnet werden.", "Zur Startseite"},
        {"en", false, "This page could not be opened.", "Back to home"},
        {"en", true, "This page could not be opened.", "Back to home"},
    };
    for (const auto &c : cases) {
        SCOPED_TRACE(std::string(c.language) + (c.dark ? " dark" : " light"));
        // The records of the previous round have to go, because each round expects exactly one.
        m_slotLog.clear();
        show(c.language, c.dark);
        ASSERT_TRUE(m_window);
        auto *slot = qobject_cast<RoutedPageSlot *>(findItem(*m_window, "routing.page_slot"));
        ASSERT_NE(slot, nullptr);
        ASSERT_TRUE(runUntil([&] { return isShown(*m_window, "routing.page_unavailable"); }));
        EXPECT_TRUE(slot->showsUnavailable());
        // The fallback has to fill the slot just like a page that could be built.
        EXPECT_EQ(slot->page()->size(), slot->size());
        EXPECT_EQ(text("routing.page_unavailable.title"), QString::fromUtf8(c.title));
        EXPECT_FALSE(text("routing.page_unavailable.message").isEmpty());
        EXPECT_EQ(text("routing.page_unavailable.home_button"), QString::fromUtf8(c.button));
        // The reason goes to the log, naming the page and what it missed.
        ASSERT_EQ(m_slotLog.size(), 1u);
        EXPECT_EQ(m_slotLog[0].level, LogLevel::Error);
        EXPECT_NE(m_slotLog[0].message.find("TagManagementPage"), std::string::npos)
            << m_slotLog[0].message;
        ASSERT_TRUE(m_slotLog[0].exception.has_value());
        // The exception text names the first thing the page could not get, which lets a reader of
        // the log tell a missing service from other build errors.
        EXPECT_NE(m_slotLog[0].exception->text.find("WatchTagCategoriesUseCase"), std::string::npos)
            << m_slotLog[0].exception->text;
        // A refresh of the same route keeps the page instead of failing again.
        m_router.refresh();
        EXPECT_EQ(m_slotLog.size(), 1u);
        // Keeps the event loop running for 200 ms so that the window can finish drawing before the
        // picture is taken.
        QTest::qWait(200);
        EXPECT_TRUE(saveScreenshot(
            *m_window, QStringLiteral("routed_page_unavailable_%1_%2")
                           .arg(QString::fromLatin1(c.language), c.dark ? "dark" : "light")));
    }

    // Uses the window of the last round, which is still open. The router has kept its first route
    // through all rounds, so arriving at "/home" can come from this tap alone.
    tapWhenShown(*m_window, "routing.page_unavailable.home_button");
    EXPECT_EQ(m_router.location(), QStringLiteral("/home"));
}
