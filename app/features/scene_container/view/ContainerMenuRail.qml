pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro

// The workspace's menu rail at the window edge: one button per side-bar panel; a tap opens the
// panel or closes it again.
Column {
    id: root

    required property SceneContainerPageController page
    required property AppTheme theme

    objectName: "scene_container.menu.rail"
    topPadding: 64
    spacing: 12

    Repeater {
        model: ["scenes"]

        delegate: RoundButton {
            id: railButton
            required property string modelData
            readonly property bool open: root.page.menuController.currentId === railButton.modelData

            objectName: "scene_container.menu." + railButton.modelData + "_button"
            x: 6
            width: 40
            height: 40
            flat: true
            Accessible.name: qsTr("Scenes")
            ToolTip.visible: hovered
            ToolTip.text: Accessible.name
            background: Rectangle {
                radius: 10
                color: railButton.open ? root.theme.primary
                                       : (railButton.hovered ? root.theme.surfaceVariant : "transparent")
            }
            contentItem: WorkspaceGlyph {
                kind: railButton.modelData
                color: railButton.open ? "white" : root.theme.onSurfaceVariant
            }
            onClicked: root.page.menuController.toggle(railButton.modelData)
        }
    }
}
