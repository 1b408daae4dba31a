import QtQuick
import QtQuick.Controls
import Zavro.Shared

// The playhead's place between the scene menu's events.
Rectangle {
    id: root


    objectName: "session.scenes.current_time_card"
    implicitHeight: 26
    radius: 6
    color: root.Theme.current.primary

    Row {
        anchors.verticalCenter: parent.verticalCenter
        x: 8
        spacing: 6
        MdiIcon {
            anchors.verticalCenter: parent.verticalCenter
            codePoint: 0xF0150
            size: 14
            color: "white"
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: qsTr("Current Time")
            font.pixelSize: 12
            font.weight: Font.Medium
            color: "white"
        }
    }
}
