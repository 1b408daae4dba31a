pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The dialog of one failure: its standard text as the title, its own message (or that there is
// none) and its support data; "Back" (or Enter) closes it, Escape or a tap outside dismisses it.
ThemedDialog {
    id: root
    objectName: "shared.failure_dialog"
    required property FailurePresentation failures

    width: Math.min(480, Overlay.overlay ? Overlay.overlay.width - 48 : 480)
    topPadding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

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

    header: AppLabel {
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
            AppLabel {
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

    rejectText: qsTr("Back")
    rejectKey: "shared.failure_dialog.back_button"
    rejectCloses: false
    onRejectRequested: root.failures.closeDialog(false)
}
