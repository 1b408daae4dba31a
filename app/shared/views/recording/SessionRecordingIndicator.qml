import QtQuick
import Zavro.Shared

// A pulsing dot while the box records the session and the recording is not aborted.
Rectangle {
    id: root

    required property SessionRecordingState recording

    objectName: "scene_container.recording.indicator"
    visible: root.recording.active
    width: 10
    height: 10
    radius: 5
    color: root.Theme.current.recordingIndicator
    border.width: 1
    border.color: root.Theme.current.indicatorRim
    Accessible.role: Accessible.Indicator
    Accessible.name: qsTr("Recording in progress")

    SequentialAnimation on opacity {
        running: root.visible
        loops: Animation.Infinite
        NumberAnimation { from: 1.0; to: 0.35; duration: 900; easing.type: Easing.InOutQuad }
        NumberAnimation { from: 0.35; to: 1.0; duration: 900; easing.type: Easing.InOutQuad }
    }
}
