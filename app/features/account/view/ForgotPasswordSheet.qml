pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Account

// The request for a password-reset e-mail, over the account sheet: the form, then for good the
// check-your-inbox view. It never says whether an account exists for the address.
AccountSheetCard {
    id: root
    objectName: "login.forgot_password.popup"

    required property ForgotPasswordCubit cubit
    required property AccountSheets sheets

    Component.onCompleted: root.open()
    onOpened: if (root.cubit.focusEmail) emailField.field.forceActiveFocus()
    // The sheet's item goes with the container, so closing waits for this handler's end.
    onClosed: {
        const sheets = root.sheets;
        Qt.callLater(() => sheets.closeForgotPassword());
    }
    closePolicy: root.cubit.running ? Popup.NoAutoClose
                                    : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: Item {
        objectName: "login.forgot_password"
        implicitWidth: root.availableWidth
        implicitHeight: root.cubit.sent ? sentView.implicitHeight : formView.implicitHeight

        ColumnLayout {
            id: formView
            objectName: "login.forgot_password.form"
            width: parent.width
            visible: !root.cubit.sent
            spacing: 14

            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Reset password")
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurface
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Enter your email address. If we have an account on file, we'll send you a link to choose a new password.")
                wrapMode: Text.WordWrap
                color: root.Theme.current.onSurfaceVariant
            }
            AccountField {
                id: emailField
                key: "login.forgot_password.email_field"
                label: qsTr("Email")
                error: root.cubit.emailError
                text: root.cubit.email
                inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                                  | Qt.ImhNoPredictiveText
                onEdited: root.cubit.setEmail(emailField.text)
                onAccepted: root.cubit.submit()
            }
            AccountErrorBox {
                objectName: "login.forgot_password.error"
                text: root.cubit.errorText
            }
            AppButton {
                objectName: "login.forgot_password.send_button"
                Layout.fillWidth: true
                enabled: !root.cubit.running
                busy: root.cubit.running
                text: qsTr("Send reset link")
                onClicked: root.cubit.submit()
            }
            AppButton {
                objectName: "login.forgot_password.cancel_button"
                Layout.alignment: Qt.AlignHCenter
                variant: AppButton.Text
                enabled: !root.cubit.running
                text: qsTr("Cancel")
                onClicked: root.close()
            }
        }

        ColumnLayout {
            id: sentView
            objectName: "login.forgot_password.sent"
            width: parent.width
            visible: root.cubit.sent
            spacing: 14

            MdiIcon {
                Layout.alignment: Qt.AlignHCenter
                codePoint: 0xF05EF
                size: 48
                color: root.Theme.current.primary
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Check your inbox")
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurface
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("If we have your address on file, an email with a reset link is on its way to you.")
                wrapMode: Text.WordWrap
                color: root.Theme.current.onSurfaceVariant
            }
            AppButton {
                objectName: "login.forgot_password.close_button"
                Layout.fillWidth: true
                text: qsTr("Done")
                onClicked: root.close()
            }
        }
    }
}
