import QtQuick
import QtQuick.Controls
import Zavro.Shared

// The small "rec" badge of a recording in progress.
Rectangle {
    id: root

    /// The badge colour; the pulsing dot's by default.
    property color badgeColor: root.Theme.current.recordingIndicator

    objectName: "shared.recording.sign"
    implicitWidth: label.implicitWidth + 8
    implicitHeight: label.implicitHeight + 2
    radius: 4
    color: root.badgeColor

    Label {
        id: label
        anchors.centerIn: parent
        text: qsTr("rec")
        color: "white"
        font.pixelSize: 10
        font.bold: true
    }
}
