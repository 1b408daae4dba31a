import QtQuick
import QtQuick.Controls
import Zavro.Shared

// In place of the video of a session that is not released to the viewer: a lock and why.
Rectangle {
    id: root


    objectName: "scene_container.player.not_released"
    color: root.Theme.current.surfaceVariant

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        spacing: 0

        MdiIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            codePoint: 0xF033E // lock
            size: 40
            color: root.Theme.current.onSurfaceVariant
        }
        Item {
            width: 1
            height: 12
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Video not released")
            color: root.Theme.current.onSurface
            font.pixelSize: 16
            font.weight: Font.Medium
        }
        Item {
            width: 1
            height: 8
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Your coach has not released the video of this match to the team yet.")
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 14
        }
    }
}
