import QtQuick
import QtQuick.Controls
import Zavro.Workspace

// The seek bar's replay button: plays the selected scene's window again from its start;
// disabled while no scene is selected.
Item {
    id: root

    required property SceneContainerPageController page
    // Handed in by the seek bar; the button does not need it.
    property var model

    objectName: "scene_container.player.replay_button"
    implicitWidth: 40
    implicitHeight: 40
    enabled: root.page.canReplay
    opacity: root.enabled ? 1 : 0.54

    Rectangle {
        anchors.centerIn: parent
        width: 36
        height: 36
        radius: 18
        color: "white"
        opacity: area.pressed ? 0.24 : (area.containsMouse ? 0.12 : 0)
    }
    WorkspaceGlyph {
        anchors.centerIn: parent
        width: 26
        height: 26
        kind: "replay"
        color: "white"
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.page.replay()
    }
    ToolTip.visible: area.containsMouse
    ToolTip.text: qsTr("Replay")
}
