pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.SportEngine

// The form sheet of an operator control, from the window's bottom edge: the control's title,
// one entry per field, a failure's message when the last submission failed, and Cancel beside
// Submit (Annul for an annulment). The sheet goes once its model is done; closing it otherwise
// (a tap outside, Escape) submits nothing.
Popup {
    id: root

    required property OperatorControlSheetModel sheet

    parent: Overlay.overlay
    readonly property Item window: root.parent

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: root.window ? Math.round((root.window.width - width) / 2) : 0
    y: root.window ? root.window.height - height : 0
    width: root.window ? Math.min(root.window.width, 640) : 640
    height: root.window ? Math.min(implicitHeight, root.window.height - 24) : implicitHeight
    padding: 20
    bottomPadding: 20

    Component.onCompleted: root.open()
    onClosed: {
        if (root.sheet)
            root.sheet.dismiss();
    }

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
    }
    background: Rectangle {
        radius: 20
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 20
            color: root.Theme.current.surface
        }
    }

    contentItem: ColumnLayout {
        objectName: "sport_engine.operator_control.sheet." + root.sheet.controlId
        spacing: 14

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 36
            Layout.preferredHeight: 4
            radius: 2
            color: root.Theme.current.outline
        }
        AppLabel {
            Layout.fillWidth: true
            text: root.sheet.title
            font.pixelSize: 20
            font.bold: true
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurface
        }
        ScrollView {
            id: scroll
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: fields.implicitHeight
            contentWidth: availableWidth
            clip: true
            ColumnLayout {
                id: fields
                width: scroll.availableWidth
                spacing: 12
                Repeater {
                    model: root.sheet.fields
                    delegate: OperatorControlField {
                        Layout.fillWidth: true
                        sheet: root.sheet
                    }
                }
            }
        }
        AppLabel {
            objectName: "sport_engine.operator_control.failure." + root.sheet.controlId
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.sheet.failureText
            wrapMode: Text.WordWrap
            font.pixelSize: 12
            color: root.Theme.current.error
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            AppButton {
                objectName: "sport_engine.operator_control.cancel." + root.sheet.controlId
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                variant: AppButton.Outlined
                text: qsTr("Cancel")
                enabled: !root.sheet.submitting
                onClicked: root.sheet.cancel()
            }
            AppButton {
                objectName: "sport_engine.operator_control.submit." + root.sheet.controlId
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                variant: AppButton.Filled
                text: root.sheet.tombstone ? qsTr("Annul") : qsTr("Submit")
                busy: root.sheet.submitting
                enabled: root.sheet.submitEnabled
                onClicked: root.sheet.submit()
            }
        }
    }
}
