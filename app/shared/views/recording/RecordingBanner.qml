import QtQuick
import Zavro.Shared

// A pulsing "REC" across the top-right corner while the box lists a live recording of the
// session.
CornerRibbon {
    id: root

    required property SessionRecordingState recording

    objectName: "shared.recording.rec_banner"
    rightCorner: true
    visible: root.recording.live
    text: qsTr("REC")
    color: root.Theme.current.recordingIndicator

    SequentialAnimation on opacity {
        running: root.visible
        loops: Animation.Infinite
        NumberAnimation { from: 1.0; to: 0.7; duration: 900; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 0.7; to: 1.0; duration: 900; easing.type: Easing.InOutQuad }
    }
}
