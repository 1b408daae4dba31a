#include "tests/support/quick_items.h"
#include "tests/support/test_window.h"

#include <gtest/gtest.h>

#include <QQmlEngine>

using namespace zavro::test;

// A side bar that grows in keeps its button where it will end up and clips it until it is wide
// enough: the button's centre is at rest from the start, and a click before the bar reached it
// is taken by nothing.
TEST(ClickCentre, WaitsUntilNoClippingItemAboveHidesTheCentre)
{
    QQmlEngine engine;
    const QByteArray text = R"(
import QtQuick
Window {
    width: 300; height: 200; visible: true
    property int clicks: 0
    property bool growing: false
    Item {
        objectName: "bar"
        anchors.right: parent.right
        height: parent.height
        width: 0
        clip: true
        NumberAnimation on width { running: growing; from: 0; to: 100; duration: 400 }
        Rectangle {
            anchors.right: parent.right
            width: 100; height: parent.height
            Rectangle {
                objectName: "button"
                x: 10; y: 10; width: 40; height: 40
                TapHandler { onTapped: clicks += 1 }
            }
        }
    }
})";
    auto window = createWindowFrom(engine, text.trimmed(), QStringLiteral("GrowingBar"), {});
    ASSERT_TRUE(window);
    auto *button = findItem(*window, QStringLiteral("button"));
    ASSERT_NE(button, nullptr);

    window->setProperty("growing", true);
    clickCentre(*window, *button);
    QTest::qWait(50);

    EXPECT_EQ(window->property("clicks").toInt(), 1);
    closeTestWindow(window);
}
