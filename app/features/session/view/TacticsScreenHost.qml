import QtQuick
import QtQuick.Controls
import Zavro

// Where the tactics board covers the whole workspace while the session is in tactics
// mode. The tactics board is not part of the App yet: in that mode the host shows a titled
// placeholder on an opaque surface; in every other mode it shows nothing.
Rectangle {
    id: root

    required property AppTheme theme
    /// The session is in tactics mode.
    property bool shown: false

    objectName: "scene_container.tactics_host"
    color: root.theme.background

    Column {
        anchors.centerIn: parent
        spacing: 8
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Tactics board")
            font.pixelSize: 22
            font.bold: true
            color: root.theme.onSurface
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("The tactics board is not available in this version.")
            color: root.theme.onSurfaceVariant
        }
    }
}
