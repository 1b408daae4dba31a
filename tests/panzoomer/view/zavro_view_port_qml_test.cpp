/*
 * Loads a small QML view into a real window and checks the viewport together with the controller
 * object the view owns. Layout hands the viewport's size to the controller, the controller's value
 * places the content, and scene coordinates show where it landed. The later tests cover rejected
 * arguments and a controller that is destroyed or replaced while the viewport lives on.
 */
#include "panzoomer/controller/view_controller.h"
#include "panzoomer/view/owned_view_controller.h"
#include "panzoomer/view/zavro_view_port.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"

#include <gtest/gtest.h>

#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QSignalSpy>
#include <QTest>
#include <QWheelEvent>
#include <QtQml/qqmlextensionplugin.h>

#include <cmath>
#include <limits>
#include <memory>

// Pulls in the statically linked plugin, without which the import in the QML text below could not
// be resolved. The macro has to stand outside any namespace.
Q_IMPORT_QML_PLUGIN(Zavro_PanzoomerPlugin)

using namespace zavro;
using namespace zavro::test;

namespace {

// A view that declares its viewport and owns the viewport's controller, as the App's views do.
constexpr const char *viewQml = R"(
import QtQuick
import Zavro.Panzoomer
Item {
    width: 640
    height: 360
    property alias owned: owned
    OwnedViewController {
        id: owned
        objectName: "owned"
        Component.onCompleted: owned.updateContent(1280, 480, 0, "fit")
    }
    ZavroViewPort {
        objectName: "port"
        anchors.fill: parent
        viewController: owned
        panzoomEnabled: false
        Rectangle {
            objectName: "board"
            color: "#2e7d32"
        }
    }
}
)";

class ZavroViewPortQmlTest : public ::testing::Test
{
protected:
    // The graphics API has to be chosen before the first window brings up its scene graph, so this
    // runs once ahead of all tests; the software renderer needs no GPU.
    static void SetUpTestSuite() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void SetUp() override
    {
        m_engine.addImportPath(QStringLiteral(ZAVRO_QML_IMPORT_DIR));
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(640, 360);
        QQmlComponent component(&m_engine);
        component.setData(viewQml, QUrl(QStringLiteral("qrc:/viewport_view.qml")));
        ASSERT_TRUE(component.isReady()) << component.errorString().toStdString();
        // The caller owns what create() returns. setParentItem below sets only the visual parent,
        // so the window will not delete the view.
        m_view = qobject_cast<QQuickItem *>(component.create());
        ASSERT_TRUE(m_view) << component.errorString().toStdString();
        m_view->setParentItem(m_window->contentItem());
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        m_owned = m_view->findChild<OwnedViewController *>(QStringLiteral("owned"));
        m_port = m_view->findChild<ZavroViewPort *>(QStringLiteral("port"));
        ASSERT_TRUE(m_owned && m_port);
        // The viewport's size may reach the controller only after the window is exposed, and the
        // scale checked by the tests depends on it.
        ASSERT_TRUE(runUntil(
            [&] { return !m_owned->controller().value().viewSetup().viewPort().isEmpty(); }));
    }

    void TearDown() override
    {
        // The view goes before the window that shows it and before the engine, which is a member
        // and outlives this call. Deleting null is harmless if SetUp stopped early.
        delete m_view;
        m_window.reset();
    }

    QQuickItem *board() const { return findInItems(m_view, QStringLiteral("board")); }

    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    QQuickItem *m_view = nullptr;
    OwnedViewController *m_owned = nullptr;
    ZavroViewPort *m_port = nullptr;
};

} // namespace

TEST_F(ZavroViewPortQmlTest, TheDeclaredContentShowsThroughTheControllerTheViewOwns)
{
    EXPECT_EQ(m_port->controller(), &m_owned->controller());
    EXPECT_EQ(m_port->viewController(), m_owned);
    // 1280 × 480 fitted into 640 × 360 at the first layout; the content keeps its own size.
    EXPECT_DOUBLE_EQ(m_owned->viewScale(), 0.5);
    EXPECT_DOUBLE_EQ(m_owned->contentWidth(), 1280);
    EXPECT_DOUBLE_EQ(m_owned->contentHeight(), 480);
    EXPECT_EQ(m_owned->mode(), "free");
    auto *content = board();
    ASSERT_TRUE(content);
    EXPECT_EQ(m_port->content(), content);
    EXPECT_EQ(content->size(), QSizeF(1280, 480));
    // The fit is the smaller of 640 / 1280 = 0.5 and 360 / 480 = 0.75. The content is then 240
    // high, which leaves (360 − 240) / 2 = 60 above it and nothing at the sides.
    EXPECT_EQ(content->mapToScene(QPointF(640, 240)), QPointF(320, 180));
    EXPECT_EQ(content->mapToScene(QPointF(0, 0)), QPointF(0, 60));

    // A shift from QML, in content units before the scale; the properties follow the value.
    QSignalSpy changes(m_owned, &OwnedViewController::valueChanged);
    // Called by name through the meta-object, as QML does, so the argument types must match the
    // declared ones. The shift of 100 units becomes 100 · 2 = 200 px on screen.
    ASSERT_TRUE(QMetaObject::invokeMethod(m_owned, "setView", Q_ARG(double, 100), Q_ARG(double, 0),
                                          Q_ARG(double, 2.0), Q_ARG(bool, true)));
    // Shift and scale change together but are announced once.
    EXPECT_EQ(changes.count(), 1);
    EXPECT_DOUBLE_EQ(m_owned->translationX(), 100);
    EXPECT_DOUBLE_EQ(m_owned->viewScale(), 2);
    EXPECT_EQ(content->mapToScene(QPointF(640, 240)), QPointF(320 + 200, 180));
    EXPECT_EQ(content->mapFromScene(QPointF(320, 180)), QPointF(640 - 100, 240));

    // The mode as a word; constrained keeps the content inside sideways.
    m_owned->setMode(QStringLiteral("constrained"));
    EXPECT_EQ(m_owned->mode(), "constrained");
    // Without rotation the limit is |640 − 320 / 2| = 480 at scale 2; 1e-9 allows for rounding.
    const double limit =
        m_owned->controller().value().viewSetup().maxHorizontalTranslation(m_owned->viewScale());
    EXPECT_LE(std::abs(m_owned->translationX()), limit + 1e-9);

    // Without gestures the wheel still zooms.
    const QPointF at(320, 180);
    const double before = m_owned->viewScale();
    // An angle delta of 120 is one notch of a common mouse wheel; the pixel delta stays empty.
    // sendEvent delivers at once, so the scale can be read straight after.
    QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_window.get(), &wheel);
    EXPECT_NEAR(m_owned->viewScale(), before * std::exp(0.1), 1e-9);
}

TEST_F(ZavroViewPortQmlTest, WordsThatAreNoModeOrScalingAndSizesThatAreNoSizeChangeNothing)
{
    // A copy, not a reference, or the comparison at the end would test the value against itself.
    const ViewParameter before = m_owned->controller().value();
    QSignalSpy changes(m_owned, &OwnedViewController::valueChanged);
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double inf = std::numeric_limits<double>::infinity();
    m_owned->setMode(QStringLiteral("sideways"));
    // The size is valid, but the unknown scaling word rejects the call as a whole.
    m_owned->updateContent(800, 600, 0, QStringLiteral("stretch"));
    m_owned->updateContent(-1, 600);
    m_owned->updateContent(nan, 600);
    m_owned->updateContent(800, inf);
    m_owned->updateContent(800, 600, nan);
    EXPECT_EQ(changes.count(), 0);
    EXPECT_EQ(m_owned->controller().value(), before);

    // Numbers that are not numbers keep the ones the view had.
    m_owned->setView(nan, 10, nan);
    EXPECT_DOUBLE_EQ(m_owned->translationX(), before.trafo().translation().dx);
    EXPECT_DOUBLE_EQ(m_owned->translationY(), 10);
    EXPECT_DOUBLE_EQ(m_owned->viewScale(), before.trafo().scale());
}

TEST_F(ZavroViewPortQmlTest, AnOwnerThatGoesFirstIsLetGoAndAControllerFromCppReplacesIt)
{
    QSignalSpy dropped(m_port, &ZavroViewPort::viewControllerChanged);
    // Destroying a QObject also removes it from its parent, so deleting the view in TearDown does
    // not delete it twice.
    delete m_owned;
    m_owned = nullptr;
    EXPECT_EQ(dropped.count(), 1);
    EXPECT_EQ(m_port->viewController(), nullptr);
    EXPECT_EQ(m_port->controller(), nullptr);
    // Input and layout after that touch nothing that went.
    const QPointF at(320, 180);
    QWheelEvent wheel(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, 120), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(m_window.get(), &wheel);
    m_port->setSize({320, 200});
    // Runs the event loop for a while, so that work queued by the resize happens with no
    // controller set.
    QTest::qWait(50);

    // A second owner, then a plain controller from C++: the owner is let go of.
    OwnedViewController second;
    m_port->setViewController(&second);
    EXPECT_EQ(m_port->controller(), &second.controller());
    ViewController plain;
    m_port->setController(&plain);
    EXPECT_EQ(m_port->viewController(), nullptr);
    EXPECT_EQ(m_port->controller(), &plain);
    // Both controllers are locals that die before the viewport does, so it has to let go of the
    // last one first.
    m_port->setController(nullptr);
    plain.dispose();
}
