pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Collection

// The sheet that puts one scene into a static collection of its team, or into a new one named on
// the way. It closes once the scene went in (or failed); the message says which. `show` opens it
// for a team and a scene.
Item {
    id: root

    property string entityId
    property string sceneId
    /// The team's collections, the workspace's container; none offers nothing.
    property CollectionListCubit collections: null
    readonly property CollectionListCubit cubit: root.collections
    readonly property bool shown: sheet.visible

    /// Only those who may use the team's collections are offered to add and create.
    readonly property bool mayWrite: root.cubit !== null && root.cubit.mayCreate

    function show(entityId, sceneId) {
        root.entityId = entityId;
        root.sceneId = sceneId;
        sheet.open();
    }

    Connections {
        // A cubit's type description names no base (it is a template), so qmllint learns
        // from the cast that it is a QObject.
        target: root.cubit as QtObject
        function onSceneAdded(ok) {
            if (sheet.visible)
                sheet.close();
        }
    }

    // A bottom sheet, as wide as a phone at most, centred on a wide window; its height follows
    // its content.
    Popup {
        id: sheet
        parent: Overlay.overlay
        width: parent ? Math.min(560, parent.width) : 560
        height: Math.min(content.implicitHeight + topPadding + bottomPadding,
                         parent ? parent.height * 0.8 : 600)
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        modal: true
        focus: true
        padding: 16
        topPadding: 10
        bottomPadding: 12

        Overlay.modal: Rectangle {
            color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
        }
        enter: Transition {
            NumberAnimation {
                property: "y"
                from: sheet.parent ? sheet.parent.height : 0
                to: sheet.parent ? sheet.parent.height - sheet.height : 0
                duration: 180
            }
        }
        background: Rectangle {
            color: root.Theme.current.surface
            radius: 16
            // Square lower corners: the sheet stands on the window's edge.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 16
                color: root.Theme.current.surface
            }
        }

        Column {
            id: content
            objectName: "collection.add_to_sheet"
            width: parent.width
            spacing: 4

            Rectangle {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 4
                radius: 2
                color: root.Theme.current.outline
            }
            Label {
                topPadding: 12
                bottomPadding: 8
                leftPadding: 8
                text: qsTr("Add to collection")
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurface
            }
            ListView {
                width: parent.width
                height: Math.min(contentHeight, 320)
                interactive: contentHeight > height
                clip: true
                model: root.cubit ? root.cubit.staticCollections : null
                delegate: ItemDelegate {
                    id: tile
                    required property string rowId
                    required property string title
                    objectName: "collection.add_to_sheet.tile." + tile.rowId
                    width: ListView.view.width
                    height: 48
                    enabled: root.mayWrite
                    contentItem: Row {
                        spacing: 16
                        MdiIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            codePoint: 0xF0E16
                            size: 22
                            color: root.Theme.current.onSurfaceVariant
                        }
                        AppLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            text: tile.title
                            font.pixelSize: 15
                            color: root.Theme.current.onSurface
                        }
                    }
                    background: Rectangle {
                        radius: 8
                        color: tile.hovered ? root.Theme.current.surfaceVariant : "transparent"
                    }
                    onClicked: root.cubit.addScene(tile.rowId, root.sceneId)
                }
            }
            Rectangle {
                width: parent.width
                height: 1
                color: root.Theme.current.divider
            }
            ItemDelegate {
                id: newButton
                objectName: "collection.add_to_sheet.new_button"
                width: parent.width
                height: 48
                visible: root.mayWrite
                contentItem: Row {
                    spacing: 16
                    MdiIcon {
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: 0xF0415
                        size: 22
                        color: root.Theme.current.primary
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("New collection …")
                        font.pixelSize: 15
                        color: root.Theme.current.primary
                    }
                }
                background: Rectangle {
                    radius: 8
                    color: newButton.hovered ? root.Theme.current.surfaceVariant : "transparent"
                }
                onClicked: nameDialog.openFresh()
            }
        }
    }

    ThemedDialog {
        id: nameDialog
        objectName: "collection.add_to_sheet.new_dialog"

        function openFresh() {
            nameField.text = "";
            nameDialog.open();
            nameField.forceActiveFocus();
        }
        function confirm() {
            const name = nameField.text;
            nameDialog.close();
            if (name.trim().length === 0 || !sheet.visible || !root.cubit)
                return;
            root.cubit.createAndAddScene(name, root.sceneId);
        }

        title: qsTr("New collection")
        CollectionNameField {
            id: nameField
            objectName: "collection.add_to_sheet.new_title_field"
            width: parent.width
            onAccepted: nameDialog.confirm()
        }
        rejectText: qsTr("Cancel")
        acceptText: qsTr("Create collection")
        acceptKey: "collection.add_to_sheet.new_confirm_button"
        acceptCloses: false
        onConfirmRequested: nameDialog.confirm()
    }
}
