pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// The dialog of one failure: its standard text as the title, its own message (or that there is
// none) and its support data; "Back" closes it, a tap outside dismisses it.
Dialog {
    id: root
    objectName: "shared.failure_dialog"
    required property FailurePresentation failures

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(480, root.parent ? root.parent.width - 48 : 480)
    padding: 24
    topPadding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    palette.windowText: root.Theme.current.onSurface
    palette.buttonText: root.Theme.current.primary
    palette.button: root.Theme.current.surface

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
    }
    // Opened and closed imperatively: a binding on `visible` breaks when the popup closes itself.
    Connections {
        target: root.failures
        function onDialogChanged() {
            if (root.failures.dialogOpen)
                root.open();
            else
                root.close();
        }
    }
    Component.onCompleted: if (root.failures.dialogOpen) root.open()
    onClosed: if (root.failures.dialogOpen) root.failures.dismissDialog()

    background: Rectangle {
        radius: 20
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
        border.width: 1
    }

    header: Label {
        objectName: "shared.failure_dialog.title"
        text: root.failures.dialogTitle
        color: root.Theme.current.onSurface
        font.pixelSize: 20
        font.weight: Font.DemiBold
        wrapMode: Text.WordWrap
        padding: 24
        bottomPadding: 0
    }

    contentItem: ScrollView {
        implicitHeight: Math.min(column.implicitHeight, 320)
        clip: true
        ColumnLayout {
            id: column
            width: root.availableWidth
            spacing: 12
            Label {
                objectName: "shared.failure_dialog.details"
                Layout.fillWidth: true
                text: root.failures.dialogDetails
                color: root.Theme.current.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
            Rectangle {
                visible: root.failures.dialogSupportData.length > 0
                Layout.fillWidth: true
                implicitHeight: supportData.implicitHeight + 20
                radius: 8
                color: root.Theme.current.surfaceVariant
                border.color: root.Theme.current.outline
                TextEdit {
                    id: supportData
                    objectName: "shared.failure_dialog.support_data"
                    anchors.fill: parent
                    anchors.margins: 10
                    text: root.failures.dialogSupportData
                    color: root.Theme.current.onSurface
                    font.family: "monospace"
                    readOnly: true
                    selectByMouse: true
                    wrapMode: TextEdit.WrapAnywhere
                }
            }
        }
    }

    footer: DialogButtonBox {
        padding: 12
        topPadding: 0
        background: Item {}
        Button {
            objectName: "shared.failure_dialog.back_button"
            text: qsTr("Back")
            flat: true
            font.weight: Font.DemiBold
            onClicked: root.failures.closeDialog(false)
        }
    }
}
