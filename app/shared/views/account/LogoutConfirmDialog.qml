pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The confirmation before signing out: the question, a warning about changes the server has
// not confirmed (with "Sync first"), and the choice to delete the offline videos.
ThemedDialog {
    id: root
    objectName: "shared.logout_dialog"

    required property LogoutConfirmDialogModel model

    readonly property bool unsynced: root.model.unsyncedChanges > 0 || root.model.countFailed

    // Wide enough for its three buttons in one line; a narrower window wraps Cancel below.
    width: Math.min(600, Overlay.overlay ? Overlay.overlay.width - 48 : 600)
    topPadding: 16
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    // Opened and closed imperatively: a binding on `visible` breaks when the popup closes itself.
    Component.onCompleted: if (root.model.open) root.open()
    Connections {
        target: root.model
        function onChanged() {
            if (root.model.open && !root.visible)
                root.open();
            else if (!root.model.open && root.visible)
                root.close();
        }
    }
    // A tap outside or Escape dismisses it like Cancel.
    onClosed: if (root.model.open) root.model.cancel()

    header: Label {
        objectName: "shared.logout_dialog.title"
        text: qsTr("Logout")
        color: root.Theme.current.onSurface
        font.pixelSize: 20
        font.weight: Font.DemiBold
        padding: 24
        bottomPadding: 0
    }

    contentItem: ScrollView {
        implicitHeight: Math.min(content.implicitHeight, 360)
        contentWidth: availableWidth
        clip: true

        ColumnLayout {
            id: content
            width: root.availableWidth
            spacing: 16

            Label {
                objectName: "shared.logout_dialog.question"
                Layout.fillWidth: true
                text: qsTr("Are you sure you want to logout?")
                color: root.Theme.current.onSurfaceVariant
                wrapMode: Text.WordWrap
            }

            RowLayout {
                objectName: "shared.logout_dialog.unsynced_warning"
                Layout.fillWidth: true
                visible: root.unsynced
                spacing: 12

                Label {
                    Layout.alignment: Qt.AlignTop
                    text: "⚠"
                    font.pixelSize: 18
                    color: root.Theme.current.error
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 6

                    AppLabel {
                        objectName: "shared.logout_dialog.unsynced_warning.text"
                        Layout.fillWidth: true
                        text: (root.model.countFailed
                               ? qsTr("The changes not synced yet could not be counted.")
                               : qsTr("%n change(s) have not been synced yet.", "", root.model.unsyncedChanges))
                              + " " + qsTr("Signing out deletes them from this device and they will be lost.")
                        color: root.Theme.current.onSurface
                        wrapMode: Text.WordWrap
                    }
                    Label {
                        objectName: "shared.logout_dialog.sync_incomplete"
                        Layout.fillWidth: true
                        visible: root.model.syncAttempted
                        text: qsTr("Not everything could be synced. Check your connection and try again.")
                        font.pixelSize: 12
                        color: root.Theme.current.onSurfaceVariant
                        wrapMode: Text.WordWrap
                    }
                }
            }

            ItemDelegate {
                id: deleteFiles
                objectName: "shared.logout_dialog.delete_files_checkbox"
                Layout.fillWidth: true
                visible: root.model.hasDownloads
                padding: 8
                leftPadding: 0
                onClicked: root.model.deleteFiles = !root.model.deleteFiles
                background: Rectangle {
                    radius: 8
                    color: deleteFiles.hovered ? root.Theme.current.surfaceVariant : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 12

                    AppCheckBox {
                        objectName: "shared.logout_dialog.delete_files_checkbox.box"
                        Layout.alignment: Qt.AlignTop
                        checked: root.model.deleteFiles
                        onToggled: root.model.deleteFiles = checked
                    }
                    ColumnLayout {
                        Layout.fillWidth: true
                        spacing: 2

                        AppLabel {
                            objectName: "shared.logout_dialog.delete_files_checkbox.title"
                            Layout.fillWidth: true
                            text: qsTr("Delete offline videos on this device (%1)").arg(root.model.cacheSizeText)
                            color: root.Theme.current.onSurface
                            wrapMode: Text.WordWrap
                        }
                        Label {
                            Layout.fillWidth: true
                            text: qsTr("These videos were downloaded to this device for playback without an internet connection.")
                            font.pixelSize: 12
                            color: root.Theme.current.onSurfaceVariant
                            wrapMode: Text.WordWrap
                        }
                    }
                }
            }
        }
    }

    // Cancel first and the sign-out last, as in every dialog of the App; "Sync first" between
    // them. The model closes the dialog.
    acceptCloses: false
    rejectCloses: false
    rejectText: qsTr("Cancel")
    acceptText: root.unsynced ? qsTr("Sign out anyway") : qsTr("Logout")
    acceptEnabled: !root.model.syncing
    danger: root.unsynced
    onRejectRequested: root.model.cancel()
    onConfirmRequested: root.model.confirm()

    // Right to left, so the sign-out stays on the right and Cancel wraps first.
    footer: Item {
        implicitHeight: buttons.implicitHeight + 40
        Flow {
            id: buttons
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 16
            anchors.rightMargin: 16
            anchors.verticalCenter: parent.verticalCenter
            layoutDirection: Qt.RightToLeft
            spacing: 8

            AppButton {
                objectName: "shared.logout_dialog.confirm_button"
                enabled: root.acceptEnabled
                fillColor: root.danger ? root.Theme.current.error : root.Theme.current.primary
                text: root.acceptText
                onClicked: root.takeAcceptAction()
            }
            AppButton {
                id: syncFirst
                objectName: "shared.logout_dialog.sync_first_button"
                visible: root.unsynced
                variant: AppButton.Tonal
                enabled: !root.model.syncing
                // The label keeps the button's width while the ring stands in for it.
                text: qsTr("Sync first")
                textColor: root.model.syncing ? "transparent" : root.Theme.current.primary
                onClicked: root.model.syncFirst()

                ProgressRing {
                    objectName: "shared.logout_dialog.sync_first_button.progress"
                    anchors.centerIn: parent
                    width: 16
                    height: 16
                    visible: root.model.syncing
                    color: root.Theme.current.primary
                }
            }
            AppButton {
                objectName: "shared.logout_dialog.cancel_button"
                variant: AppButton.Text
                text: root.rejectText
                onClicked: root.takeRejectAction()
            }
        }
    }
}
