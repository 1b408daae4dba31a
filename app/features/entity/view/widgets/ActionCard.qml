import QtQuick
import Zavro.Shared

// The pressable frame of a grid card: it shrinks to 0.93 within 20 ms under any pointer and
// grows back within 120 ms when the pointer lifts or leaves, whether or not that was a tap. A
// long press is recognised only while `longPressEnabled`.
Item {
    id: root

    property bool longPressEnabled: false
    default property alias content: frame.data

    signal tapped()
    signal longPressed()

    property real press: 1.0

    scale: 0.93 + 0.07 * root.press

    function shrink() {
        grow.stop();
        shrinkAnimation.restart();
    }
    function release() {
        shrinkAnimation.stop();
        grow.restart();
    }

    NumberAnimation {
        id: shrinkAnimation
        target: root
        property: "press"
        to: 0
        duration: 20
        easing.type: Easing.Bezier
        easing.bezierCurve: [0.4, 0.0, 0.2, 1.0, 1.0, 1.0]
    }
    NumberAnimation {
        id: grow
        target: root
        property: "press"
        to: 1
        duration: 120
        easing.type: Easing.OutQuad
    }

    // Below the content, so a control inside the card (the transfer button) takes its own taps.
    MouseArea {
        anchors.fill: parent
        pressAndHoldInterval: 500
        onPressed: root.shrink()
        onReleased: root.release()
        onCanceled: root.release()
        onClicked: root.tapped()
        onPressAndHold: mouse => {
            if (!root.longPressEnabled) {
                mouse.accepted = false;
                return;
            }
            root.release();
            root.longPressed();
        }
    }
    Rectangle {
        id: frame
        anchors.fill: parent
        radius: 10
        clip: true
        color: root.Theme.current.surfaceVariant
    }
    // The thin border lies over the content, so a picture does not cover it.
    Rectangle {
        anchors.fill: parent
        radius: 10
        color: "transparent"
        border.width: 1
        border.color: root.Theme.current.cardBorder
    }
}
