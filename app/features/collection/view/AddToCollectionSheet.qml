pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro

// The sheet that puts one scene into a static collection of its team, or into a new one named on
// the way. It closes once the scene went in (or failed); the message says which.
Drawer {
    id: root
    objectName: "collection.add_to_sheet"

    required property AppTheme theme
    property string entityId
    property string sceneId

    /// Only those who may use the team's collections are offered to add and create.
    readonly property bool mayWrite: host.cubit !== null && host.cubit.mayCreate

    function show(entityId, sceneId) {
        root.entityId = entityId;
        root.sceneId = sceneId;
        root.open();
    }

    edge: Qt.BottomEdge
    width: parent ? parent.width : 400
    height: Math.min(sheet.implicitHeight + 24, parent ? parent.height * 0.8 : 600)
    modal: true

    CollectionListHost {
        id: host
        entityId: root.entityId
    }
    Connections {
        target: host.cubit
        function onSceneAdded(ok) {
            if (root.visible)
                root.close();
        }
    }

    background: Rectangle {
        color: root.theme.surface
        radius: 16
    }

    Column {
        id: sheet
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.margins: 16
        spacing: 8

        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 36
            height: 4
            radius: 2
            color: root.theme.outline
        }
        Label {
            text: qsTr("Add to collection")
            font.pixelSize: 18
            font.weight: Font.DemiBold
            color: root.theme.onSurface
        }
        ListView {
            width: parent.width
            height: Math.min(contentHeight, 320)
            interactive: contentHeight > height
            clip: true
            model: host.cubit ? host.cubit.staticCollections : null
            delegate: ItemDelegate {
                id: tile
                required property string rowId
                required property var row
                objectName: "collection.add_to_sheet.tile." + tile.rowId
                width: ListView.view.width
                enabled: root.mayWrite
                contentItem: Row {
                    spacing: 16
                    MdiIcon {
                        codePoint: 0xF0E16
                        size: 22
                        color: root.theme.onSurfaceVariant
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: tile.row.title
                        color: root.theme.onSurface
                    }
                }
                onClicked: host.cubit.addScene(tile.rowId, root.sceneId)
            }
        }
        Rectangle {
            width: parent.width
            height: 1
            color: root.theme.divider
        }
        ItemDelegate {
            objectName: "collection.add_to_sheet.new_button"
            width: parent.width
            visible: root.mayWrite
            contentItem: Row {
                spacing: 16
                MdiIcon {
                    codePoint: 0xF0415
                    size: 22
                    color: root.theme.primary
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("New collection …")
                    color: root.theme.primary
                }
            }
            onClicked: nameDialog.openFresh()
        }
    }

    Dialog {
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
            if (name.trim().length === 0 || !root.visible || !host.cubit)
                return;
            host.cubit.createAndAddScene(name, root.sceneId);
        }

        parent: Overlay.overlay
        anchors.centerIn: parent
        width: Math.min(420, parent ? parent.width - 48 : 420)
        modal: true
        title: qsTr("New collection")
        contentItem: TextField {
            id: nameField
            objectName: "collection.add_to_sheet.new_title_field"
            placeholderText: qsTr("Name")
            onAccepted: nameDialog.confirm()
        }
        footer: DialogButtonBox {
            Button {
                flat: true
                text: qsTr("Cancel")
                DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
            }
            Button {
                objectName: "collection.add_to_sheet.new_confirm_button"
                highlighted: true
                text: qsTr("Create collection")
                onClicked: nameDialog.confirm()
            }
        }
    }
}
