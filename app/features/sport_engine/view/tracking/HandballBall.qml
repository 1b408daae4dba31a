import QtQuick
import Zavro.Shared

// A side's ball beside the score: lit orange with a white rim and glow while that side has
// possession, a dim grey sphere otherwise.
Item {
    id: root

    property bool lit: false

    implicitWidth: 28
    implicitHeight: 28

    Rectangle {
        anchors.centerIn: parent
        width: parent.width + 8
        height: width
        radius: width / 2
        color: root.Theme.current.cockpitBall
        opacity: root.lit ? 0.3 : 0
        Behavior on opacity {
            NumberAnimation { duration: 160 }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: width / 2
        color: root.lit ? root.Theme.current.cockpitBall : root.Theme.current.cockpitAway
        border.width: 2
        border.color: root.lit ? "white" : root.Theme.current.cockpitInk
        Behavior on color {
            ColorAnimation { duration: 160 }
        }
        MdiIcon {
            anchors.centerIn: parent
            codePoint: 0xF0F53
            size: 18
            color: "white"
            opacity: root.lit ? 1 : 0.6
            Behavior on opacity {
                NumberAnimation { duration: 160 }
            }
        }
    }
}
