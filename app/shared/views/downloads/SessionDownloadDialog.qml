pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// A session's download: a spinner while loading, the failure with a close button, or the
// switch, the connectivity warning, the overall progress with its pills and the delete button.
// Tapping outside closes it; deleting asks first.
ThemedDialog {
    id: root

    required property SessionDownloadDialogModel model
    required property bool dark

    Theme.current: AppTheme {
        dark: root.dark
    }
    readonly property bool loaded: root.model.phase === SessionDownloadDialogModel.Loaded
    readonly property bool failed: root.model.phase === SessionDownloadDialogModel.Failed

    objectName: "shared.session_download_dialog"
    width: root.loaded || root.failed ? 380 : 120
    topPadding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    header: AppLabel {
        visible: root.loaded || root.failed
        objectName: "shared.session_download_dialog.title"
        text: root.failed ? qsTr("Error") : root.model.title
        color: root.Theme.current.onSurface
        font.pixelSize: 20
        font.weight: Font.DemiBold
        elide: Text.ElideRight
        padding: 24
        bottomPadding: 0
    }

    // A layout leaves hidden children out of its size: the dialog fits the state shown.
    contentItem: ColumnLayout {
        BusyIndicator {
            objectName: "shared.session_download_dialog.loading"
            Layout.fillWidth: true
            visible: !root.loaded && !root.failed
            running: visible
        }
        AppLabel {
            objectName: "shared.session_download_dialog.error_message"
            Layout.fillWidth: true
            visible: root.failed
            text: root.model.errorMessage
            color: root.Theme.current.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        SessionDownloadContent {
            Layout.fillWidth: true
            visible: root.loaded
            model: root.model
            onDeleteRequested: confirmDelete.open()
        }

        // Declared in the content, an item of the window: a popup declared in the dialog itself
        // finds no window to open in.
        ThemedDialog {
            id: confirmDelete
            objectName: "shared.session_download_dialog.delete_confirm"
            width: 360
            closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
            title: qsTr("Delete Downloads?")
            contentItem: Label {
                text: qsTr("This will delete all downloaded files for this session.")
                color: root.Theme.current.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
            rejectText: qsTr("Cancel")
            rejectKey: "shared.session_download_dialog.delete_confirm.cancel_button"
            acceptText: qsTr("Delete")
            acceptKey: "shared.session_download_dialog.delete_confirm.confirm_button"
            danger: true
            onAccepted: root.model.deleteFiles()
        }
    }

    rejectText: root.loaded || root.failed ? qsTr("Close") : ""
    rejectKey: root.failed ? "shared.session_download_dialog.error_close_button"
                           : "shared.session_download_dialog.close_button"
}
