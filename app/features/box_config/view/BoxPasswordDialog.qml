import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.BoxConfig

// The change of the box's admin password: the current one and the new one twice. A change the
// box took closes it; every admin token is gone then, this App's too.
ThemedDialog {
    id: root

    required property BoxSettingsCubit cubit

    title: qsTr("Change password")
    closePolicy: root.cubit !== null && root.cubit.passwordBusy ? Popup.NoAutoClose
                                                                 : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onOpened: {
        current.text = "";
        fresh.text = "";
        repeat.text = "";
    }
    onClosed: if (root.cubit) root.cubit.closePasswordDialog()

    Connections {
        // A cubit's type description names no base (it is a template), so qmllint learns
        // from the cast that it is a QObject.
        target: root.cubit as QtObject
        function onStateChanged() {
            if (!root.cubit.passwordDialogOpen && root.opened)
                root.close();
        }
    }

    ColumnLayout {
        objectName: "box_config.password_dialog.body"
        width: parent ? parent.width : implicitWidth
        spacing: 10
        AppTextField {
            id: current
            objectName: "box_config.password_dialog.current_field"
            Layout.fillWidth: true
            placeholderText: qsTr("Current password")
            echoMode: TextInput.Password
            passwordCharacter: "•"
        }
        AppTextField {
            id: fresh
            objectName: "box_config.password_dialog.new_field"
            Layout.fillWidth: true
            placeholderText: qsTr("New password (min. 4 characters)")
            echoMode: TextInput.Password
            passwordCharacter: "•"
        }
        AppTextField {
            id: repeat
            objectName: "box_config.password_dialog.repeat_field"
            Layout.fillWidth: true
            placeholderText: qsTr("Repeat new password")
            echoMode: TextInput.Password
            passwordCharacter: "•"
        }
        AppLabel {
            objectName: "box_config.password_dialog.error_text"
            Layout.fillWidth: true
            visible: text !== ""
            wrapMode: Text.WordWrap
            color: root.Theme.current.error
            text: {
                const problem = root.cubit !== null ? root.cubit.passwordProblem : BoxConfigKinds.NoPasswordProblem;
                if (problem === BoxConfigKinds.TooShort) return qsTr("New password too short (min. 4 chars).");
                if (problem === BoxConfigKinds.Mismatch) return qsTr("Passwords do not match.");
                if (problem === BoxConfigKinds.BlankEnds) return qsTr("The new password must not begin or end with a space.");
                if (problem === BoxConfigKinds.NotConnected) return qsTr("Not connected.");
                if (problem === BoxConfigKinds.WrongCurrent) return qsTr("Current password is wrong.");
                if (problem === BoxConfigKinds.BoxRefused) return qsTr("Error: %1").arg(root.cubit.passwordErrorCode);
                return "";
            }
        }
    }

    rejectText: qsTr("Cancel")
    rejectKey: "box_config.password_dialog.cancel_button"
    acceptText: qsTr("Change")
    acceptKey: "box_config.password_dialog.confirm_button"
    acceptEnabled: root.cubit !== null
    busy: root.cubit !== null && root.cubit.passwordBusy
    acceptCloses: false
    onConfirmRequested: root.cubit.submitPassword(current.text, fresh.text, repeat.text)
}
