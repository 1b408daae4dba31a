import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// Renames the selected board: its title in a field, Save closes with the trimmed text.
Popup {
    id: root

    signal accepted(string title)

    function openWith(title) {
        field.text = title;
        root.open();
        field.forceActiveFocus();
    }

    parent: Overlay.overlay
    x: (parent.width - width) / 2
    y: (parent.height - height) / 3
    width: 360
    modal: true
    focus: true
    padding: 20
    background: Rectangle {
        radius: 12
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 16
        Label {
            text: qsTr("Rename board")
            font.pixelSize: 18
            font.bold: true
            color: root.Theme.current.onSurface
        }
        AppTextField {
            id: field
            objectName: "tactics.rename_dialog.field"
            Layout.fillWidth: true
            onAccepted: saveButton.clicked()
        }
        Button {
            id: saveButton
            objectName: "tactics.rename_dialog.save_button"
            Layout.alignment: Qt.AlignRight
            text: qsTr("Save")
            contentItem: AppLabel {
                text: saveButton.text
                color: "white"
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
            background: Rectangle {
                implicitWidth: 104
                implicitHeight: 36
                radius: 18
                color: root.Theme.current.primary
            }
            onClicked: {
                const title = field.text.trim();
                root.close();
                if (title.length > 0)
                    root.accepted(title);
            }
        }
    }
}
