import QtQuick
import Zavro.VideoPlayer

// The seek track: thin while playing, medium while paused, thick while dragged. A drag moves the
// position by the share of the track the pointer travelled; a tap seeks to the tapped point.
Item {
    id: root

    required property PlayerControlModel model

    objectName: VideoPlayerKeys.plainSeekBar
    implicitHeight: 40
    property real emphasis: root.model.dragging ? 1 : (root.model.streamPlaying ? 0 : 0.5)
    property real pulse

    Behavior on emphasis {
        NumberAnimation { duration: 50 }
    }
    SequentialAnimation on pulse {
        running: root.model.live
        loops: Animation.Infinite
        NumberAnimation { from: 0; to: 1; duration: 1000 }
        NumberAnimation { from: 1; to: 0; duration: 1000 }
    }

    SeekBarTrack {
        anchors.fill: parent
        position: root.model.position
        duration: root.model.duration
        recordingDuration: root.model.recordingDuration
        live: root.model.live
        barWidth: 2 + 2 * root.emphasis
        thumbRadius: 4 + 3 * root.emphasis
        livePulse: root.pulse
        ranges: root.model.downloadedRanges
    }
    MouseArea {
        id: area

        property real lastX: 0
        property real pressX: 0
        property bool moved: false

        anchors.fill: parent
        preventStealing: true
        cursorShape: Qt.PointingHandCursor
        onPressed: mouse => {
            area.pressX = mouse.x
            area.lastX = mouse.x
            area.moved = false
            root.model.seekPress()
        }
        onPositionChanged: mouse => {
            if (!area.moved && Math.abs(mouse.x - area.pressX) < Qt.styleHints.startDragDistance)
                return
            area.moved = true
            root.model.seekDrag(mouse.x - area.lastX, root.width)
            area.lastX = mouse.x
        }
        onReleased: mouse => {
            if (area.moved)
                root.model.seekRelease()
            else
                root.model.seekTap(mouse.x, root.width)
        }
        onCanceled: root.model.seekCancel()
    }
}
