pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// Under the player of a session shared into the inbox: what became of its share link, and one
// chip per match event inside the video shown; a chip seeks the player to its event.
Rectangle {
    id: root

    required property ImportedSessionEventStrip strip

    objectName: "scene_container.inbox_event_strip"
    visible: root.strip.shown
    implicitHeight: root.strip.shown ? column.implicitHeight + 8 : 0
    color: root.Theme.current.surfaceVariant

    Column {
        id: column
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.topMargin: 8
        spacing: 4

        Row {
            objectName: "scene_container.inbox_link_state"
            visible: root.strip.linkState !== SceneContainerKinds.LinkWorks
            x: 12
            width: parent.width - 24
            spacing: 8
            WorkspaceGlyph {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                kind: "info"
                color: root.Theme.current.error
            }
            AppLabel {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 24
                wrapMode: Text.WordWrap
                color: root.Theme.current.error
                font.pixelSize: 13
                text: {
                    switch (root.strip.linkState) {
                    case SceneContainerKinds.LinkDeactivated:
                        return qsTr("Link deactivated — content already loaded stays available.");
                    case SceneContainerKinds.LinkClaimed:
                        return qsTr("Claimed by a team.");
                    case SceneContainerKinds.LinkUnavailable:
                        return qsTr("This link is permanently unavailable.");
                    }
                    return "";
                }
            }
        }

        ListView {
            objectName: "scene_container.inbox_event_row"
            visible: root.strip.chips.count > 0
            width: parent.width
            height: visible ? 48 : 0
            orientation: ListView.Horizontal
            spacing: 8
            leftMargin: 12
            rightMargin: 12
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.strip.chips
            delegate: AbstractButton {
                id: chip
                required property string label
                required property bool boundary
                required property int index
                objectName: "scene_container.inbox_event_chip." + chip.index
                anchors.verticalCenter: parent ? parent.verticalCenter : undefined
                leftPadding: 12
                rightPadding: 12
                topPadding: 8
                bottomPadding: 8
                Accessible.name: chip.label
                onClicked: root.strip.seek(chip.index)
                background: Rectangle {
                    radius: 8
                    color: chip.hovered ? Qt.darker(root.Theme.current.surface, 1.04) : root.Theme.current.surface
                    border.color: root.Theme.current.outline
                }
                contentItem: Row {
                    spacing: 6
                    WorkspaceGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        kind: chip.boundary ? "flag" : "bolt"
                        color: root.Theme.current.onSurfaceVariant
                    }
                    AppLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: chip.label
                        color: root.Theme.current.onSurface
                        font.pixelSize: 13
                    }
                }
            }
        }
    }
}
