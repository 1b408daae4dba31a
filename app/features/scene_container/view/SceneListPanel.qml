pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// The container's scenes in the side bar, in the order of the source, for containers whose
// scenes cannot be edited here; a tap selects a scene and the player goes to it. The eye in the
// title row shows or hides the scenes that carry only hidden tags.
MenuScaffold {
    id: root

    required property SceneContainerPageController page

    objectName: "scene_container.menu.scenes"
    title: qsTr("Scenes")

    actions: [
        MenuIconButton {
            objectName: "scene_container.scenes.show_hidden_toggle"
            visible: root.page.hasHiddenTags
            icon: root.page.hiddenScenesShown ? 0xF0208 : 0xF06D1
            active: root.page.hiddenScenesShown
            tooltip: qsTr("Show hidden scenes")
            onActivated: root.page.toggleHiddenScenes()
        }
    ]

    // A session that records starts its recordings from the top of its list.
    // A Repeater of one: Qt 6.4 refuses a Loader's inline component in a bound file.
    Column {
        id: recording
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        Repeater {
            model: root.page.recordingControls !== null ? 1 : 0
            RecordingControls {
                width: recording.width
                controls: root.page.recordingControls
                hostsDialog: false
            }
        }
    }

    ListView {
        id: list
        objectName: "scene_container.menu.scenes.list"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.top: recording.bottom
        clip: true
        model: root.page.scenes
        spacing: 2
        topMargin: 6
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: row
            required property string sceneId
            required property string displayTitle
            required property string subtitle
            required property bool selected

            objectName: "scene_container.scenes.tile." + row.sceneId
            width: list.width
            height: row.subtitle.length > 0 ? 52 : 40
            highlighted: row.selected
            onClicked: root.page.selectScene(row.sceneId)

            background: Rectangle {
                color: row.highlighted ? root.Theme.current.selectedCardBackground
                                       : (row.hovered ? root.Theme.current.surfaceVariant : "transparent")
                Behavior on color {
                    ColorAnimation { duration: 200 }
                }
            }
            contentItem: Row {
                spacing: 10
                leftPadding: 4
                MdiIcon {
                    anchors.verticalCenter: parent.verticalCenter
                    codePoint: 0xF00C3
                    size: 18
                    color: row.highlighted ? root.Theme.current.primary : root.Theme.current.onSurfaceVariant
                }
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: row.width - 48
                    spacing: 2
                    AppLabel {
                        width: parent.width
                        text: row.displayTitle
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 14
                        font.weight: Font.Medium
                        color: root.Theme.current.onSurface
                    }
                    AppLabel {
                        visible: text.length > 0
                        width: parent.width
                        text: row.subtitle
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 12
                        color: root.Theme.current.onSurfaceVariant
                    }
                }
            }
        }

        Label {
            anchors.centerIn: parent
            visible: list.count === 0
            text: qsTr("No scenes available.")
            font.pixelSize: 12
            color: root.Theme.current.onSurfaceVariant
        }
    }
}
