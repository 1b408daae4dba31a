import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Collection

// The dialog that names a new collection and chooses static or dynamic. A blank name creates
// nothing and the dialog stays; once created, it closes.
ThemedDialog {
    id: root
    objectName: "collection.create_dialog"

    required property CollectionListCubit cubit

    function openFresh() {
        titleField.text = "";
        staticTile.checked = true;
        root.open();
        titleField.forceActiveFocus();
    }
    function submit() {
        if (titleField.text.trim().length === 0)
            return;
        root.cubit.create(titleField.text, dynamicTile.checked);
    }

    title: qsTr("New collection")

    Connections {
        // A cubit's type description names no base (it is a template), so qmllint learns
        // from the cast that it is a QObject.
        target: root.cubit as QtObject
        function onCreated() {
            if (root.visible)
                root.close();
        }
    }

    ColumnLayout {
        width: parent.width
        spacing: 8
        CollectionNameField {
            id: titleField
            objectName: "collection.create_dialog.title_field"
            Layout.fillWidth: true
            onAccepted: root.submit()
        }
        Label {
            Layout.topMargin: 8
            text: qsTr("Type")
            font.weight: Font.Medium
            color: root.Theme.current.onSurface
        }
        ButtonGroup {
            id: typeGroup
        }
        CollectionTypeTile {
            id: staticTile
            objectName: "collection.create_dialog.type_static_radio"
            Layout.fillWidth: true
            ButtonGroup.group: typeGroup
            checked: true
            text: qsTr("Static")
            subtitle: qsTr("Add scenes manually")
        }
        CollectionTypeTile {
            id: dynamicTile
            objectName: "collection.create_dialog.type_dynamic_radio"
            Layout.fillWidth: true
            ButtonGroup.group: typeGroup
            text: qsTr("Dynamic")
            subtitle: qsTr("Automatically filtered by criteria")
        }
    }
    rejectText: qsTr("Cancel")
    rejectKey: "collection.create_dialog.cancel_button"
    acceptText: qsTr("Create")
    acceptKey: "collection.create_dialog.create_button"
    acceptCloses: false
    onConfirmRequested: root.submit()
}
