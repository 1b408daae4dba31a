import QtQuick
import Zavro.VideoPlayer

pragma ComponentBehavior: Bound

// A double-tap seek region: two fifths of the overlay's width at its left (backward) or right
// (forward) edge. From the second quick tap on, each tap seeks 5 s further and the region shows
// how far.
Item {
    id: root

    required property PlayerControlModel model
    required property bool forward
    /// The overlay's size: the region and its rounding follow it, never the window's.
    required property real overlayWidth
    required property real overlayHeight

    readonly property int steps: root.forward ? root.model.forwardSteps : root.model.backwardSteps

    objectName: root.forward ? VideoPlayerKeys.fastRewindForward : VideoPlayerKeys.fastRewindBackward
    width: root.overlayWidth * 2 / 5
    height: root.overlayHeight
    x: root.forward ? root.overlayWidth - root.width : 0
    clip: true

    // Rounded on the inner side only: the outer corners lie outside the clip.
    Rectangle {
        id: shape
        x: root.forward ? 0 : -shape.radius
        width: root.width + shape.radius
        height: root.height
        radius: Math.min(root.overlayWidth / 6, root.overlayHeight / 2, root.width)
        color: root.steps > 0 ? "#18FFFFFF" : "transparent"
        Behavior on color {
            ColorAnimation { duration: 150; easing.type: Easing.OutCubic }
        }
    }
    Row {
        anchors.centerIn: parent
        visible: root.steps > 0
        spacing: 10
        Row {
            anchors.verticalCenter: parent.verticalCenter
            layoutDirection: root.forward ? Qt.LeftToRight : Qt.RightToLeft
            Repeater {
                model: 3
                delegate: RewindIcon {
                    id: icon
                    required property int index
                    forward: root.forward
                    SequentialAnimation on opacity {
                        running: root.steps > 0
                        PauseAnimation { duration: 100 * icon.index }
                        NumberAnimation { from: 0; to: 1; duration: 250 }
                    }
                }
            }
        }
        Text {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("%n second(s)", "", 5 * root.steps)
            color: "white"
            font.pixelSize: 18
            font.weight: Font.DemiBold
            // Readable on a bright picture too.
            style: Text.Outline
            styleColor: Qt.rgba(0, 0, 0, 0.45)
        }
    }
    MouseArea {
        anchors.fill: parent
        cursorShape: Qt.PointingHandCursor
        onClicked: root.model.fastRewindTap(root.forward)
    }
}
