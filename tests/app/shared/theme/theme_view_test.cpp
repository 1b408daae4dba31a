/*
 * Runs real QML windows on the software renderer and checks that items take their theme from where
 * they sit in the window, without being handed it. The fixture builds a window from an inline
 * document and keeps two reference AppTheme objects, one light and one dark, to compare colours
 * with. Items are looked up by objectName, and their live colour is read after the root's dark
 * flag, a subtree's theme or an item's parent has changed. QML warnings are collected meanwhile,
 * since a binding that met a null theme and was evaluated again later shows in no colour.
 */
#include "app/shared/theme/app_theme.h"
#include "app/shared/theme/theme.h"

#include "tests/support/quick_items.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <QColor>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QStringList>

#include <QtGlobal>

#include <memory>

using namespace zavro;
using namespace zavro::test;

namespace {

/// A window whose root sets the theme from its `dark` flag, with items at several depths and of
/// several kinds that read it without being handed it, and a subtree with a dark theme of its
/// own.
const QByteArray themeWindowQml = R"(import QtQuick
import QtQuick.Controls
import Zavro
Window {
    id: host
    width: 200; height: 200; visible: true
    property bool dark: false
    Theme.current: AppTheme { dark: host.dark }
    Item {
        objectName: "outer"
        Item {
            Rectangle { objectName: "nested"; color: Theme.current.background }
        }
        Column {
            Repeater {
                model: 2
                Rectangle {
                    required property int index
                    objectName: "delegate" + index
                    color: Theme.current.background
                }
            }
            // A delegate without required properties reads its row through the context.
            Repeater {
                model: 1
                Rectangle { objectName: "plain_delegate"; color: Theme.current.background }
            }
        }
        Rectangle { objectName: "in_overlay"; parent: Overlay.overlay; color: Theme.current.background }
        Popup {
            Rectangle { objectName: "popup_content"; color: Theme.current.background }
        }
    }
    Item {
        objectName: "always_dark"
        Theme.current: AppTheme { objectName: "own_theme"; dark: true }
        Rectangle { objectName: "in_dark"; color: Theme.current.background }
    }
}
)";

/// The QML themeWarnings while a test runs: a binding that read a null theme says "TypeError".
QStringList themeWarnings;

// Replaces the previous handler while installed, and messages of other types are dropped. Qt takes
// a plain function without a context pointer here, so the list it fills has to be reachable
// globally.
void keepThemeWarning(QtMsgType type, const QMessageLogContext &, const QString &message)
{
    if (type == QtWarningMsg)
        themeWarnings.append(message);
}

class ThemeViewTest : public testing::Test
{
protected:
    void SetUp() override
    {
        // The list outlives each fixture, so the warnings of the previous test have to go first.
        themeWarnings.clear();
        // Installed before the window is created, because the first bindings run during creation
        // and their warnings are the ones wanted.
        m_previousHandler = qInstallMessageHandler(keepThemeWarning);
        // Qt needs the graphics API chosen before the first window is made.
        QQuickWindow::setGraphicsApi(QSGRendererInterface::Software);
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        m_dark.setDark(true);
        m_window =
            createWindowFrom(m_engine, themeWindowQml, QStringLiteral("theme_view_test"), {});
        ASSERT_TRUE(m_window);
    }
    void TearDown() override
    {
        // The window is closed while the handler is still in place, so warnings from that do not
        // reach the restored one.
        closeTestWindow(m_window);
        qInstallMessageHandler(m_previousHandler);
    }

    // A missing item gives an invalid QColor, which equals no theme colour, so a mistyped key
    // fails the comparison.
    QColor colourOf(const char *key) const
    {
        auto *found = findItem(*m_window, QString::fromLatin1(key));
        return found ? found->property("color").value<QColor>() : QColor();
    }
    QQuickItem *item(const char *key) const
    {
        return findItem(*m_window, QString::fromLatin1(key));
    }

    QQmlEngine m_engine;
    AppTheme m_light;
    AppTheme m_dark;
    // Declared after m_engine and so destroyed before it, as QML objects must not outlive their
    // engine.
    std::unique_ptr<QQuickWindow> m_window;
    QtMessageHandler m_previousHandler = nullptr;
};

TEST_F(ThemeViewTest, EveryKindOfDescendantTakesTheRootsThemeAndFollowsItsSwitch)
{
    // Were the two backgrounds equal, the comparisons below would hold without proving a switch.
    ASSERT_NE(m_light.background(), m_dark.background());
    // Not even a delegate, which gets its parent item after its first bindings, read no theme.
    EXPECT_TRUE(themeWarnings.filter(QStringLiteral("TypeError")).isEmpty())
        << themeWarnings.join(QLatin1Char('\n')).toStdString();
    // These six follow the root. in_dark is kept apart, because its parent sets a theme of its
    // own.
    const char *keys[] = {"nested",         "delegate0",  "delegate1",
                          "plain_delegate", "in_overlay", "popup_content"};
    for (const auto *key : keys)
        EXPECT_EQ(colourOf(key), m_light.background()) << key;
    EXPECT_EQ(colourOf("in_dark"), m_dark.background());

    m_window->setProperty("dark", true);
    for (const auto *key : keys)
        EXPECT_EQ(colourOf(key), m_dark.background()) << key;

    m_window->setProperty("dark", false);
    for (const auto *key : keys)
        EXPECT_EQ(colourOf(key), m_light.background()) << key;
    // The subtree's own theme is not the root's.
    EXPECT_EQ(colourOf("in_dark"), m_dark.background());
}

TEST_F(ThemeViewTest, ASubtreeWhoseThemeIsResetOrDeletedTakesItsAncestorsAgain)
{
    auto *subtree = item("always_dark");
    ASSERT_TRUE(subtree);
    auto *own = Theme::of(subtree)->current();
    ASSERT_TRUE(own);
    // Deletes the theme while it is still set. The subtree has to notice this and fall back to the
    // root's theme, just as after a reset.
    delete own;
    EXPECT_EQ(colourOf("in_dark"), m_light.background());
    // Compares the objects and not their colours: both must be the root's one theme.
    EXPECT_EQ(Theme::of(item("in_dark"))->current(), Theme::of(m_window.get())->current());

    // This theme lives on the stack, so the reset below also matters for lifetime: it is no longer
    // current when it is destroyed, which happens before TearDown closes the window.
    AppTheme other;
    other.setDark(true);
    Theme::of(subtree)->setCurrent(&other);
    EXPECT_EQ(colourOf("in_dark"), m_dark.background());
    Theme::of(subtree)->resetCurrent();
    EXPECT_EQ(colourOf("in_dark"), m_light.background());
}

TEST_F(ThemeViewTest, AnItemCreatedWithoutAParentTakesTheThemeOfWhereItIsPut)
{
    // As the page slot creates its pages: created first, then given an item parent only.
    QQmlComponent component(&m_engine);
    // The binding allows for a null theme, since the page has none until it is put somewhere.
    component.setData("import QtQuick\nimport Zavro\nItem { Rectangle { objectName: \"page_inner\";"
                      " color: Theme.current ? Theme.current.background : \"transparent\" } }",
                      QUrl(QStringLiteral("qrc:/theme_page.qml")));
    ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
    // Stays the owner throughout: setParentItem sets the visual parent, not the QObject parent
    // that would delete the page.
    std::unique_ptr<QQuickItem> page(qobject_cast<QQuickItem *>(component.create()));
    ASSERT_TRUE(page);
    auto *inner = findInItems(page.get(), QStringLiteral("page_inner"));
    ASSERT_TRUE(inner);
    EXPECT_EQ(Theme::of(inner)->current(), nullptr);

    page->setParentItem(item("outer"));
    EXPECT_EQ(inner->property("color").value<QColor>(), m_light.background());
    page->setParentItem(item("always_dark"));
    EXPECT_EQ(inner->property("color").value<QColor>(), m_dark.background());
    m_window->setProperty("dark", true);
    page->setParentItem(item("outer"));
    EXPECT_EQ(inner->property("color").value<QColor>(), m_dark.background());
    // Taken out again, as a view removes a delegate: it keeps the theme it had.
    page->setParentItem(nullptr);
    // By now the root's theme and that of always_dark are both dark and their colours agree, so
    // only comparing the objects tells which of the two was kept.
    EXPECT_EQ(Theme::of(inner)->current(), Theme::of(m_window.get())->current());
    EXPECT_EQ(inner->property("color").value<QColor>(), m_dark.background());
}

TEST_F(ThemeViewTest, TheAppsComponentsNestedInAViewFollowTheSwitchWithoutBeingHandedTheTheme)
{
    // A check box and a rule of the App, deep in a window, in a delegate and in a popup's content.
    const QByteArray text = R"(import QtQuick
import QtQuick.Controls
import Zavro
Window {
    id: host
    width: 200; height: 200; visible: true
    property bool dark: false
    Theme.current: AppTheme { dark: host.dark }
    Item {
        Column {
            Repeater {
                model: 1
                AppCheckBox { objectName: "nested.box"; checked: true }
            }
        }
        Popup {
            MenuPanelSeparator { objectName: "nested.rule"; width: 20 }
        }
    }
}
)";
    // The fixture's window makes way for this one, which TearDown then closes. The warnings of
    // both are in the list, because it is cleared in SetUp only.
    closeTestWindow(m_window);
    m_window = createWindowFrom(m_engine, text, QStringLiteral("theme_components_view_test"), {});
    ASSERT_TRUE(m_window);
    EXPECT_TRUE(themeWarnings.filter(QStringLiteral("TypeError")).isEmpty())
        << themeWarnings.join(QLatin1Char('\n')).toStdString();
    ASSERT_NE(m_light.primary(), m_dark.primary());
    ASSERT_NE(m_light.divider(), m_dark.divider());
    // The box is checked in the document above, so its indicator is filled with the primary
    // colour.
    EXPECT_EQ(colourOf("nested.box.indicator"), m_light.primary());
    EXPECT_EQ(colourOf("nested.rule"), m_light.divider());

    m_window->setProperty("dark", true);
    EXPECT_EQ(colourOf("nested.box.indicator"), m_dark.primary());
    EXPECT_EQ(colourOf("nested.rule"), m_dark.divider());
}

} // namespace
