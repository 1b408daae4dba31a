/*
 * Puts a ZavroViewPort into a real QQuickWindow, sends it wheel, mouse, touch and trackpad events,
 * and checks what the ViewController makes of them. The fixture fits a 1280 × 480 board into a 640
 * × 360 view and waits until the controller has heard of that size, because the size reaches it
 * after the layout and not during it. The tests then compare the controller's scale, translation
 * and border with positions mapped from the board to the scene, so the numbers and the picture
 * have to agree.
 */
#include "panzoomer/controller/view_controller.h"
#include "panzoomer/view/zavro_view_port.h"
#include "tests/support/quick_items.h"
#include "tests/support/run_task.h"
#include "tests/support/test_artifacts.h"

#include <gtest/gtest.h>

#include <QDir>
#include <QNativeGestureEvent>
#include <QPointingDevice>
#include <QQmlComponent>
#include <QQmlEngine>
#include <QQuickWindow>
#include <QSGRendererInterface>
#include <QTest>
#include <QWheelEvent>

#include <cmath>
#include <memory>

using namespace zavro;
using namespace zavro::test;

namespace {

// A wide board of coloured squares, so that a shift or a zoom shows in the picture.
constexpr const char *boardQml = R"(
import QtQuick
Rectangle {
    color: "#2e7d32"
    Grid {
        anchors.fill: parent
        columns: 8
        Repeater {
            model: 24
            Rectangle {
                width: parent.width / 8
                height: parent.height / 3
                color: (index + Math.floor(index / 8)) % 2 ? "#fbc02d" : "#1565c0"
                border.color: "white"
                border.width: 4
            }
        }
    }
}
)";

class ZavroViewPortTest : public ::testing::Test
{
protected:
    // The graphics API has to be chosen before the first window sets up its scene graph, hence
    // once for the suite and not in SetUp.
    static void SetUpTestSuite() { QQuickWindow::setGraphicsApi(QSGRendererInterface::Software); }

    void SetUp() override
    {
        m_window = std::make_unique<QQuickWindow>();
        m_window->resize(640, 360);
        m_window->setColor(Qt::darkGray);
        m_viewport = new ZavroViewPort(m_window->contentItem());
        m_viewport->setSize({640, 360});

        QQmlComponent component(&m_engine);
        component.setData(boardQml, QUrl());
        auto *board = qobject_cast<QQuickItem *>(component.create());
        ASSERT_TRUE(board) << component.errorString().toStdString();
        m_viewport->setContent(board);

        // 1280 × 480 fitted into 640 × 360: half size, with a band of 60 above and below.
        m_controller.setMode(ViewMode::Constrained);
        // The scale is min(640 / 1280, 360 / 480) = min(0.5, 0.75) = 0.5. The board is then 240
        // high, which leaves (360 - 240) / 2 = 60 on each side.
        m_controller.updateContent({1280, 480}, 0, ContentScaling::Fit);
        m_viewport->setController(&m_controller);
        m_window->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(m_window.get()));
        // Exposure alone is not enough: until the view's size has reached the controller, the
        // expectations on scale and border would run against an empty viewport.
        ASSERT_TRUE(
            runUntil([&] { return !m_controller.value().viewSetup().viewPort().isEmpty(); }));
    }

    void TearDown() override
    {
        // The view holds a pointer to m_controller, so the window goes first and the controller is
        // disposed of afterwards. m_viewport dangles from here on.
        m_window.reset();
        m_controller.dispose();
    }

    QQuickItem *item(const char *key) { return findInItems(m_window->contentItem(), key); }

    // The point is in window coordinates. angleY counts eighths of a degree, 120 to a usual wheel
    // notch; the pixel delta stays null, so the angle is the only measure of the turn.
    void wheel(QPointF at, int angleY)
    {
        QWheelEvent event(at, m_window->mapToGlobal(at), QPoint(), QPoint(0, angleY), Qt::NoButton,
                          Qt::NoModifier, Qt::NoScrollPhase, false);
        QCoreApplication::sendEvent(m_window.get(), &event);
    }

    void drag(QPoint from, QPoint to)
    {
        QTest::mousePress(m_window.get(), Qt::LeftButton, Qt::NoModifier, from);
        // The distances used here divide by four without a remainder (-40, -200 and -100 give
        // steps of -10, -50 and -25), so the last move lands exactly on the release point.
        const QPoint step = (to - from) / 4;
        for (int i = 1; i <= 4; ++i)
            QTest::mouseMove(m_window.get(), from + step * i);
        QTest::mouseRelease(m_window.get(), Qt::LeftButton, Qt::NoModifier, to);
    }

    void screenshot(const QString &name)
    {
        // Pending events are handled first, so that the grabbed picture shows the state the test
        // has just checked.
        QCoreApplication::processEvents();
        const auto image = m_window->grabWindow();
        EXPECT_FALSE(image.isNull());
        EXPECT_TRUE(image.save(QDir(testArtifactsDir()).filePath(name + QStringLiteral(".png"))));
    }

    // The controller outlives the view.
    ViewController m_controller;
    QQmlEngine m_engine;
    std::unique_ptr<QQuickWindow> m_window;
    ZavroViewPort *m_viewport = nullptr;
};

} // namespace

TEST_F(ZavroViewPortTest, ShowsTheBandsAndZoomsOnTheWheelAndPansOnADrag)
{
    // Asks the controller anew on each call, so the same expression reads the state after every
    // later gesture.
    const auto &value = [&]() -> const ViewParameter & { return m_controller.value(); };
    EXPECT_EQ(value().viewSetup().viewPort(), (ViewSize{640, 360}));
    EXPECT_DOUBLE_EQ(value().trafo().scale(), 0.5);
    EXPECT_DOUBLE_EQ(value().border(), 60);
    auto *area = item(ZavroViewPort::panZoomAreaKey);
    ASSERT_TRUE(area);
    EXPECT_TRUE(item(ZavroViewPort::gestureDetectorKey));
    EXPECT_EQ(area->position(), QPointF(0, 60));
    EXPECT_EQ(area->size(), QSizeF(640, 240));
    screenshot("panzoomer_viewport_fitted");

    // Two notches up zoom in by e^0.2 about the pointer.
    wheel(area->mapToScene(QPointF(320, 120)), 240);
    // The pointer is at the middle of the area, scene point (320, 180). The new scale is about
    // 0.6107, the board about 293 high, and the border shrinks from 60 to about 33.4.
    EXPECT_NEAR(value().trafo().scale(), 0.5 * std::exp(0.2), 1e-9);
    EXPECT_LT(value().border(), 60);
    EXPECT_DOUBLE_EQ(area->y(), value().border());

    const auto beforeDrag = value().transform();
    // The middle of the board in its own coordinates, mapped to the scene: this measures the drawn
    // position without relying on the controller's translation.
    const QPointF boardCentre = m_viewport->content()->mapToScene(QPointF(640, 240));
    drag({320, 180}, {280, 180});
    EXPECT_LT(value().trafo().translation().dx, 0);
    EXPECT_NE(value().transform(), beforeDrag);
    // The picture moved with the pointer.
    const QPointF movedCentre = m_viewport->content()->mapToScene(QPointF(640, 240));
    EXPECT_NEAR(movedCentre.x() - boardCentre.x(), -40, 0.5);
    EXPECT_NEAR(movedCentre.y(), boardCentre.y(), 0.5);
    // Further on, the board's right edge stops at the viewport's.
    drag({320, 180}, {120, 180});
    // At scale 0.6107 the board is about 781.7 wide, so it can shift (781.7 - 640) / 2 ≈ 70.8
    // either way. The first drag of 40 stayed within that; 200 more runs into the limit.
    const double limit = value().viewSetup().maxHorizontalTranslation(value().trafo().scale());
    EXPECT_DOUBLE_EQ(value().trafo().translation().dx, -limit);
    EXPECT_NEAR(m_viewport->content()->mapToScene(QPointF(1280, 240)).x(), 640, 0.5);
    screenshot("panzoomer_viewport_zoomed_and_panned");
}

TEST_F(ZavroViewPortTest, WithoutPanzoomADragDoesNothingButTheWheelStillZooms)
{
    m_viewport->setPanzoomEnabled(false);
    // At scale 1 the board is 1280 wide in a view of 640 and has room to move. A translation that
    // stays put therefore comes from the disabled panning and not from the edge limit.
    m_controller.setView({{}, 1.0}, true);
    const auto before = m_controller.value().trafo();
    drag({320, 180}, {220, 180});
    EXPECT_EQ(m_controller.value().trafo(), before);

    wheel({320, 180}, -120);
    EXPECT_NEAR(m_controller.value().trafo().scale(), std::exp(-0.1), 1e-9);
}

TEST_F(ZavroViewPortTest, AResizeReachesTheControllerAfterTheEventAndKeepsTheZoomOnTheFit)
{
    // In the narrower view the width decides the fit: min(320 / 1280, 360 / 480) = 0.25.
    m_controller.setView({{}, 0.8}, true);
    m_viewport->setSize({320, 360});
    // Nothing reaches the controller during the layout itself.
    EXPECT_EQ(m_controller.value().viewSetup().viewPort(), (ViewSize{640, 360}));
    ASSERT_TRUE(runUntil([&] {
        return m_controller.value().viewSetup().viewPort() == ViewSize{320, 360};
    }));
    // 1.6 times the fit before (0.5), 1.6 times the fit now (0.25).
    EXPECT_DOUBLE_EQ(m_controller.value().trafo().scale(), 0.4);
}

TEST_F(ZavroViewPortTest, TouchAndTrackpadPinchesZoomAboutTheirFocus)
{
    m_controller.setMode(ViewMode::Free);
    const double start = m_controller.value().trafo().scale();

    // Two fingers spread from 100 to 200 apart about the centre: twice the scale.
    static QPointingDevice *touchscreen = QTest::createTouchDevice();
    QTest::touchEvent(m_window.get(), touchscreen).press(0, {270, 180}).press(1, {370, 180});
    // Each statement sends one touch event with both points when its temporary is destroyed. The
    // distance goes 100, 150, 200 while the midpoint stays at x = 320, which is why no translation
    // is expected.
    QTest::touchEvent(m_window.get(), touchscreen).move(0, {245, 180}).move(1, {395, 180});
    QTest::touchEvent(m_window.get(), touchscreen).move(0, {220, 180}).move(1, {420, 180});
    QTest::touchEvent(m_window.get(), touchscreen).release(0, {220, 180}).release(1, {420, 180});
    EXPECT_NEAR(m_controller.value().trafo().scale(), 2 * start, 1e-6);
    EXPECT_NEAR(m_controller.value().trafo().translation().dx, 0, 1e-6);

    // A trackpad pinch reports its steps; they multiply.
    const auto *mouse = QPointingDevice::primaryPointingDevice();
    const QPointF at(320, 180);
    const auto send = [&](Qt::NativeGestureType type, double value) {
        // The value of a zoom step is the change in scale, so 0.25 and 0.2 mean factors of 1.25
        // and 1.2, together 1.5 on top of the doubled scale.
        QNativeGestureEvent event(type, mouse, 2, at, at, m_window->mapToGlobal(at), value, {});
        QCoreApplication::sendEvent(m_window.get(), &event);
    };
    send(Qt::BeginNativeGesture, 0);
    send(Qt::ZoomNativeGesture, 0.25);
    send(Qt::ZoomNativeGesture, 0.2);
    send(Qt::EndNativeGesture, 0);
    EXPECT_NEAR(m_controller.value().trafo().scale(), 2 * start * 1.25 * 1.2, 1e-6);
}
