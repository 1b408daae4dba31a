import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// Label and number of one figure as it was when the sheet opened; an emptied field removes the
// value. Remove figure takes the figure off the board.
Popup {
    id: root

    property string figureId: ""
    signal saveRequested(string figureId, string label, string number)
    signal removeRequested(string figureId)

    function openFor(figureId: string, label: string, number: string) {
        root.figureId = figureId;
        labelField.text = label;
        numberField.text = number;
        root.open();
    }

    parent: Overlay.overlay
    x: (parent.width - width) / 2
    y: parent.height - height - 24
    width: Math.min(480, parent.width - 32)
    modal: true
    focus: true
    padding: 20
    background: Rectangle {
        radius: 16
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 12
        Label {
            text: qsTr("Label")
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
        }
        AppTextField {
            id: labelField
            objectName: "tactics.figure_sheet.label_field"
            Layout.fillWidth: true
            Layout.topMargin: -8
        }
        Label {
            text: qsTr("Number")
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
        }
        AppTextField {
            id: numberField
            objectName: "tactics.figure_sheet.number_field"
            Layout.fillWidth: true
            Layout.topMargin: -8
            inputMethodHints: Qt.ImhDigitsOnly
        }
        RowLayout {
            Layout.fillWidth: true
            Button {
                id: removeButton
                objectName: "tactics.figure_sheet.remove_button"
                text: qsTr("Remove figure")
                contentItem: AppLabel {
                    text: removeButton.text
                    color: root.Theme.current.error
                    verticalAlignment: Text.AlignVCenter
                }
                background: Item {
                    implicitHeight: 36
                }
                onClicked: {
                    root.close();
                    root.removeRequested(root.figureId);
                }
            }
            Item { Layout.fillWidth: true }
            Button {
                id: sheetSave
                objectName: "tactics.figure_sheet.save_button"
                text: qsTr("Save")
                contentItem: AppLabel {
                    text: sheetSave.text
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
                    root.close();
                    root.saveRequested(root.figureId, labelField.text, numberField.text);
                }
            }
        }
    }
}
