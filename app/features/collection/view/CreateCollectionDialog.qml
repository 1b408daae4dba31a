import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// The dialog that names a new collection and chooses static or dynamic. A blank name creates
// nothing and the dialog stays; once created, it closes.
Dialog {
    id: root
    objectName: "collection.create_dialog"

    required property CollectionListCubit cubit
    required property AppTheme theme

    function openFresh() {
        titleField.text = "";
        staticRadio.checked = true;
        root.open();
        titleField.forceActiveFocus();
    }
    function submit() {
        if (titleField.text.trim().length === 0)
            return;
        root.cubit.create(titleField.text, dynamicRadio.checked);
    }

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(440, parent ? parent.width - 48 : 440)
    modal: true
    title: qsTr("New collection")

    Connections {
        target: root.cubit
        function onCreated() {
            if (root.visible)
                root.close();
        }
    }

    contentItem: ColumnLayout {
        spacing: 8
        TextField {
            id: titleField
            objectName: "collection.create_dialog.title_field"
            Layout.fillWidth: true
            placeholderText: qsTr("Name")
            inputMethodHints: Qt.ImhNoPredictiveText
            onAccepted: root.submit()
        }
        Label {
            Layout.topMargin: 8
            text: qsTr("Type")
            font.weight: Font.Medium
        }
        ButtonGroup {
            id: typeGroup
        }
        RadioButton {
            id: staticRadio
            objectName: "collection.create_dialog.type_static_radio"
            ButtonGroup.group: typeGroup
            checked: true
            text: qsTr("Static") + "\n" + qsTr("Add scenes manually")
        }
        RadioButton {
            id: dynamicRadio
            objectName: "collection.create_dialog.type_dynamic_radio"
            ButtonGroup.group: typeGroup
            text: qsTr("Dynamic") + "\n" + qsTr("Automatically filtered by criteria")
        }
    }
    footer: DialogButtonBox {
        Button {
            objectName: "collection.create_dialog.cancel_button"
            flat: true
            text: qsTr("Cancel")
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            objectName: "collection.create_dialog.create_button"
            highlighted: true
            text: qsTr("Create")
            onClicked: root.submit()
        }
    }
}
