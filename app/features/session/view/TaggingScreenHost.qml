import QtQuick
import QtQuick.Controls
import Zavro

// Where the live tagging screen covers the whole workspace while the session is in live tagging
// mode. The tagging screens are not part of the App yet: in that mode the host shows a titled
// placeholder on an opaque surface; in every other mode it shows nothing.
Rectangle {
    id: root

    required property AppTheme theme
    /// The session is in live tagging mode.
    property bool shown: false

    objectName: "scene_container.tagging_host"
    color: root.theme.background

    Column {
        anchors.centerIn: parent
        spacing: 8
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Live tagging")
            font.pixelSize: 22
            font.bold: true
            color: root.theme.onSurface
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Live tagging is not available in this version.")
            color: root.theme.onSurfaceVariant
        }
    }
}
