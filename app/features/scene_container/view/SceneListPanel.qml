pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro

// The container's scenes in the side bar, in the order of the source; a tap selects a scene and
// the player goes to it. The selected one is highlighted.
MenuScaffold {
    id: root

    required property SceneContainerPageController page

    objectName: "scene_container.menu.scenes"
    title: qsTr("Scenes")

    // A session that records starts its recordings from the top of its list.
    Loader {
        id: recording
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        active: root.page.recordingControls !== null
        sourceComponent: RecordingControls {
            controls: root.page.recordingControls
            theme: root.theme
        }
    }

    ListView {
        id: list
        objectName: "scene_container.menu.scenes.list"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: recording.item ? recording.bottom : parent.top
        clip: true
        model: root.page.scenes
        spacing: 2
        topMargin: 6

        delegate: ItemDelegate {
            id: row
            required property var modelData
            readonly property string sceneId: row.modelData.sceneId

            objectName: "scene_container.scenes.tile." + row.sceneId
            width: list.width
            height: 52
            highlighted: row.modelData.selected
            onClicked: root.page.selectScene(row.sceneId)

            background: Rectangle {
                color: row.highlighted ? root.theme.selectedCardBackground
                                       : (row.hovered ? root.theme.surfaceVariant : "transparent")
                Rectangle {
                    visible: row.highlighted
                    width: 3
                    height: parent.height
                    color: root.theme.primary
                }
            }
            contentItem: Column {
                leftPadding: 8
                spacing: 2
                Label {
                    width: parent.width - 16
                    text: row.modelData.title.length > 0 ? row.modelData.title : qsTr("Untitled scene")
                    elide: Text.ElideRight
                    font.pixelSize: 14
                    font.bold: row.highlighted
                    color: root.theme.onSurface
                }
                Label {
                    text: qsTr("at %1, %2 long").arg(row.modelData.startText).arg(row.modelData.durationText)
                    font.pixelSize: 12
                    color: root.theme.onSurfaceVariant
                }
            }
        }

        Label {
            anchors.centerIn: parent
            visible: list.count === 0
            text: qsTr("No scenes yet")
            color: root.theme.onSurfaceVariant
        }
    }

}
