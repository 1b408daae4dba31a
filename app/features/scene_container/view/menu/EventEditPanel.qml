pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// The "Properties" panel of the selected event: the scene's name and its tags. A changed name is
// sent once when the field loses the focus; a rename from elsewhere replaces the text unless the
// user is typing an own change.
MenuScaffold {
    id: root

    required property SceneMenuController menu
    property string shownSceneId: ""
    property string shownName: ""

    objectName: "scene_container.menu.event_editing"
    title: qsTr("Properties")

    function syncField() {
        const next = root.menu.nameFieldText(root.shownSceneId, root.shownName, nameField.text,
                                             nameField.activeFocus);
        root.shownSceneId = root.menu.editSceneId;
        root.shownName = root.menu.editSceneName;
        if (nameField.text !== next)
            nameField.text = next;
    }

    Component.onCompleted: root.syncField()
    Connections {
        target: root.menu
        function onChanged() { root.syncField() }
    }

    Label {
        visible: root.menu.editKind === SceneContainerKinds.ActionEdited
        anchors.centerIn: parent
        width: parent.width - 32
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Events cannot be edited yet.")
        color: root.Theme.current.onSurfaceVariant
    }

    Column {
        id: editor
        visible: root.menu.editKind === SceneContainerKinds.SceneEdited
        anchors.fill: parent
        anchors.margins: 8
        spacing: 8

        Label {
            text: qsTr("Name")
            font.pixelSize: 12
            color: root.Theme.current.onSurfaceVariant
        }
        AppTextField {
            id: nameField
            objectName: "session.scene_edit.name_field"
            width: parent.width
            font.pixelSize: 16
            placeholderText: qsTr("Enter the name (optional)")
            onActiveFocusChanged: if (!activeFocus) root.menu.saveName(root.shownSceneId, text)
            onAccepted: root.menu.saveName(root.shownSceneId, text)
        }
        Rectangle {
            width: parent.width
            height: 3
            color: root.Theme.current.divider
        }
        ScrollView {
            width: parent.width
            height: editor.height - nameField.height - 3 - 20 - 3 * editor.spacing
            contentWidth: availableWidth
            clip: true
            TagSelectionBoard {
                width: parent.width
                sections: root.menu.editSections
                // A tap outside the name field ends its edit first.
                onTagToggled: uuid => {
                    root.menu.saveName(root.shownSceneId, nameField.text);
                    root.menu.toggleEditTag(uuid);
                }
                onCategoryToggled: uuid => {
                    root.menu.saveName(root.shownSceneId, nameField.text);
                    root.menu.toggleEditCategory(uuid);
                }
            }
        }
    }
}
