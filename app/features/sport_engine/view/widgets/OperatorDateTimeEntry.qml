pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.SportEngine

// A date-time field of an operator control's form: it shows the chosen day and time to the
// minute, or asks for them. A tap opens the day picker, then the time picker; cancelling
// either keeps the value as it was.
AbstractButton {
    id: root

    required property string fieldId
    // The field's element key, which its pickers' keys start with.
    required property string fieldKey
    required property string valueText
    required property OperatorControlSheetModel sheet

    property var start: ({})

    implicitHeight: 44
    hoverEnabled: true
    background: Rectangle {
        radius: 8
        color: root.hovered ? root.Theme.current.surfaceVariant : "transparent"
        border.color: root.Theme.current.outline
    }
    contentItem: RowLayout {
        spacing: 10
        AppLabel {
            Layout.fillWidth: true
            leftPadding: 4
            text: root.valueText.length > 0 ? root.valueText : qsTr("Pick date & time")
            color: root.valueText.length > 0 ? root.Theme.current.onSurface : root.Theme.current.onSurfaceVariant
            font.pixelSize: 15
        }
        MdiIcon {
            codePoint: 0xF00ED
            size: 20
            color: root.Theme.current.onSurfaceVariant
        }
    }

    onClicked: {
        root.start = root.sheet.dateTimeStart(root.fieldId);
        datePopup.open();
    }

    function twoDigits(n) {
        return n < 10 ? "0" + n : String(n);
    }

    Popup {
        id: datePopup
        parent: Overlay.overlay
        modal: true
        focus: true
        anchors.centerIn: parent
        padding: 16
        property string chosen: ""
        Overlay.modal: Rectangle {
            color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.4)
        }
        background: Rectangle {
            radius: 16
            color: root.Theme.current.surface
            border.color: root.Theme.current.outline
        }
        contentItem: ColumnLayout {
            spacing: 8
            MonthGrid {
                keyPrefix: root.fieldKey + ".date"
                first: root.start.first || ""
                last: root.start.last || ""
                selected: root.start.year ? root.start.year + "-" + root.twoDigits(root.start.month)
                                            + "-" + root.twoDigits(root.start.day) : ""
                onPicked: function (date) {
                    datePopup.chosen = date;
                    datePopup.close();
                    timePopup.open();
                }
            }
            AppButton {
                objectName: root.fieldKey + ".date.cancel"
                Layout.alignment: Qt.AlignRight
                variant: AppButton.Outlined
                text: qsTr("Cancel")
                onClicked: datePopup.close()
            }
        }
    }

    Popup {
        id: timePopup
        parent: Overlay.overlay
        modal: true
        focus: true
        anchors.centerIn: parent
        padding: 20
        Overlay.modal: Rectangle {
            color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.4)
        }
        background: Rectangle {
            radius: 16
            color: root.Theme.current.surface
            border.color: root.Theme.current.outline
        }
        contentItem: ColumnLayout {
            spacing: 16
            Label {
                text: qsTr("Time")
                font.pixelSize: 16
                font.bold: true
                color: root.Theme.current.onSurface
            }
            TimeOfDayPicker {
                id: time
                keyPrefix: root.fieldKey + ".time"
                hour: root.start.hour || 0
                minute: root.start.minute || 0
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                AppButton {
                    objectName: root.fieldKey + ".time.cancel"
                    variant: AppButton.Outlined
                    text: qsTr("Cancel")
                    onClicked: timePopup.close()
                }
                AppButton {
                    objectName: root.fieldKey + ".time.ok"
                    text: qsTr("OK")
                    onClicked: {
                        const parts = datePopup.chosen.split("-");
                        root.sheet.pickDateTime(root.fieldId, parseInt(parts[0], 10),
                                                parseInt(parts[1], 10), parseInt(parts[2], 10),
                                                time.hour, time.minute);
                        timePopup.close();
                    }
                }
            }
        }
    }
}
