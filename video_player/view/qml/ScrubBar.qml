import QtQuick
import Zavro.VideoPlayer

// Shuttle playback: holding the handle off-centre plays forwards or steps backwards, faster the
// further from the centre; a tap on it plays or pauses. Elsewhere the band lets pointers through.
Item {
    id: root

    required property PlayerControlModel model

    implicitHeight: 40

    Rectangle {
        visible: root.model.scrubbing
        anchors.verticalCenter: parent.verticalCenter
        width: root.width
        height: 6
        radius: 3
        color: Qt.rgba(1, 1, 1, 0.24)
    }
    Item {
        id: hitBox
        objectName: VideoPlayerKeys.scrubHandle
        width: 100
        height: 36
        anchors.verticalCenter: parent.verticalCenter
        x: (root.width - hitBox.width) / 2 * (1 + root.model.scrubOffset)

        ScrubHandle {
            anchors.centerIn: parent
            playing: root.model.playing
        }
        MouseArea {
            id: area

            property bool holding: false

            anchors.fill: parent
            preventStealing: true
            cursorShape: Qt.PointingHandCursor
            onPressAndHold: mouse => {
                area.holding = true
                root.model.scrubStart()
                root.model.scrubMove(area.mapToItem(root, mouse.x, 0).x, root.width)
            }
            onPositionChanged: mouse => {
                if (area.holding)
                    root.model.scrubMove(area.mapToItem(root, mouse.x, 0).x, root.width)
            }
            onReleased: area.finish()
            onCanceled: area.finish()
            onClicked: {
                if (!area.holding)
                    root.model.scrubHandleTapped()
            }

            function finish() {
                if (!area.holding)
                    return
                area.holding = false
                root.model.scrubEnd()
            }
        }
    }
}
