pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// A session's download: a spinner while loading, the failure with a close button, or the
// switch, the connectivity warning, the overall progress with its pills and the delete button.
// Tapping outside closes it; deleting asks first.
Dialog {
    id: root

    required property SessionDownloadDialogModel model
    required property bool dark

    Theme.current: AppTheme {
        dark: root.dark
    }
    readonly property bool loaded: root.model.phase === SessionDownloadDialogModel.Loaded
    readonly property bool failed: root.model.phase === SessionDownloadDialogModel.Failed

    objectName: "shared.session_download_dialog"
    modal: true
    anchors.centerIn: Overlay.overlay
    width: root.loaded || root.failed ? 380 : 120
    padding: 24
    topPadding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    palette.windowText: root.Theme.current.onSurface
    palette.buttonText: root.Theme.current.primary
    palette.button: root.Theme.current.surface

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
    }

    background: Rectangle {
        radius: 20
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
        border.width: 1
    }

    header: Label {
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
        Label {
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
    }

    footer: DialogButtonBox {
        visible: root.loaded || root.failed
        background: null
        Button {
            objectName: root.failed ? "shared.session_download_dialog.error_close_button"
                                    : "shared.session_download_dialog.close_button"
            text: qsTr("close")
            flat: true
            onClicked: root.close()
        }
    }

    Dialog {
        id: confirmDelete
        objectName: "shared.session_download_dialog.delete_confirm"
        modal: true
        anchors.centerIn: Overlay.overlay
        width: 360
        padding: 24
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        title: qsTr("Delete Downloads?")
        palette.windowText: root.Theme.current.onSurface
        palette.buttonText: root.Theme.current.primary
        palette.button: root.Theme.current.surface
        background: Rectangle {
            radius: 20
            color: root.Theme.current.surface
            border.color: root.Theme.current.outline
        }
        contentItem: Label {
            text: qsTr("This will delete all downloaded files for this session.")
            color: root.Theme.current.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        footer: DialogButtonBox {
            background: null
            Button {
                objectName: "shared.session_download_dialog.delete_confirm.cancel_button"
                text: qsTr("Cancel")
                flat: true
                onClicked: confirmDelete.close()
            }
            Button {
                objectName: "shared.session_download_dialog.delete_confirm.confirm_button"
                text: qsTr("Delete")
                flat: true
                onClicked: {
                    confirmDelete.close();
                    root.model.deleteFiles();
                }
            }
        }
    }
}
