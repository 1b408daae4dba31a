pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.BoxAuth
import Zavro.RecorderSetup

// The box admin sign-in: the admin password goes to the box for an admin token; "Forgot
// password?" asks before a new password is mailed to the box's stored address.
Item {
    id: root

    /// The dialog's state: the App's for its root, the box page's for its rail.
    required property BoxAdminAuthController controller

    signal signedIn()

    function openForCurrentBox() { root.controller.openForCurrentBox(); }

    Connections {
        target: root.controller
        function onClosed(signedIn) {
            if (signedIn)
                root.signedIn();
        }
        function onResetConfirmationRequested(email) {
            resetDialog.email = email;
            resetDialog.open();
        }
        function onChanged() {
            if (root.controller.shown && !dialog.visible) {
                passwordField.text = "";
                passwordField.hidden = true;
                dialog.open();
            } else if (!root.controller.shown && dialog.visible) {
                dialog.close();
            }
        }
    }

    ThemedDialog {
        id: dialog
        objectName: "box_auth.dialog"
        width: Math.min(480, Overlay.overlay ? Overlay.overlay.width - 48 : 480)
        closePolicy: Popup.CloseOnEscape
        onOpened: passwordField.forceActiveFocus()
        onClosed: root.controller.cancel()
        header: Item {}

        Flickable {
            implicitWidth: column.implicitWidth
            implicitHeight: Math.min(column.implicitHeight, 560)
            width: parent ? parent.width : implicitWidth
            contentHeight: column.implicitHeight
            clip: true

            ColumnLayout {
                id: column
                width: parent.width
                spacing: 12
                RowLayout {
                    Layout.fillWidth: true
                    Label {
                        Layout.fillWidth: true
                        text: qsTr("Sign in to Zavro box")
                        color: root.Theme.current.onSurface
                        font.pixelSize: 18
                        font.weight: Font.DemiBold
                    }
                    ToolButton {
                        objectName: "box_auth.close_button"
                        ToolTip.visible: hovered
                        ToolTip.text: qsTr("Cancel")
                        contentItem: MdiIcon {
                            codePoint: 0xF0156
                            size: 20
                            color: root.Theme.current.onSurfaceVariant
                        }
                        onClicked: root.controller.cancel()
                    }
                }
                MdiIcon {
                    Layout.alignment: Qt.AlignHCenter
                    codePoint: 0xF033E
                    size: 56
                    color: root.Theme.current.primary
                }
                Label {
                    objectName: "box_auth.foreign_box_hint"
                    Layout.fillWidth: true
                    visible: root.controller.foreignBox
                    text: qsTr("This Zavro Box belongs to none of your organizations. The app does not sync your data with it and connects to your box as soon as it is reachable. Only sign in if you manage this box.")
                    wrapMode: Text.WordWrap
                    color: root.Theme.current.error
                    font.pixelSize: 13
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Enter admin password")
                    horizontalAlignment: Text.AlignHCenter
                    color: root.Theme.current.onSurface
                    font.pixelSize: 17
                    font.weight: Font.DemiBold
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Enter your password to connect.")
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    color: root.Theme.current.onSurfaceVariant
                    font.pixelSize: 14
                }
                Label {
                    objectName: "box_auth.password_label"
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    text: qsTr("Admin password")
                    color: passwordField.activeFocus ? root.Theme.current.primary
                                                     : root.Theme.current.onSurfaceVariant
                    font.pixelSize: 12
                }
                SetupPasswordField {
                    id: passwordField
                    objectName: "box_auth.password_field"
                    toggleKey: "box_auth.obscure_toggle"
                    Layout.fillWidth: true
                    leadingCodePoint: 0xF033E
                    onAccepted: root.controller.login(text)
                }
                AppLabel {
                    objectName: "box_auth.error_text"
                    Layout.fillWidth: true
                    visible: root.controller.errorText !== ""
                    text: root.controller.errorText
                    color: root.Theme.current.error
                    font.pixelSize: 13
                }
                AppButton {
                    objectName: "box_auth.login_button"
                    Layout.fillWidth: true
                    text: qsTr("Sign in")
                    enabled: !root.controller.busy
                    busy: root.controller.busy
                    onClicked: root.controller.login(passwordField.text)
                }
                Button {
                    objectName: "box_auth.forgot_password_button"
                    Layout.alignment: Qt.AlignHCenter
                    flat: true
                    contentItem: Label {
                        text: qsTr("Forgot password?")
                        color: root.Theme.current.primary
                        font.pixelSize: 14
                        font.weight: Font.DemiBold
                    }
                    onClicked: root.controller.forgotPassword()
                }
            }
        }
    }

    ThemedDialog {
        id: resetDialog
        property string email
        objectName: "box_auth.reset_dialog"
        title: qsTr("Reset password?")
        onRejected: root.controller.answerReset(false)
        AppLabel {
            width: parent ? parent.width : implicitWidth
            text: qsTr("A new password will be generated and sent to %1. The current password remains valid until the new one is used to log in.").arg(resetDialog.email)
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurface
        }
        rejectText: qsTr("Cancel")
        rejectKey: "box_auth.reset_dialog.cancel_button"
        acceptText: qsTr("Reset")
        acceptKey: "box_auth.reset_dialog.confirm_button"
        onAccepted: root.controller.answerReset(true)
    }
}
