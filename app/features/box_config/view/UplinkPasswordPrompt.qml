import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.BoxConfig

// The password of a network the box's uplink is to join; it opens for open networks too, where
// an empty password is simply not sent.
ColumnLayout {
    id: root

    required property UplinkWifiCubit cubit

    spacing: 14

    AppLabel {
        Layout.fillWidth: true
        text: qsTr("Connect to \"%1\"").arg(root.cubit.promptSsid)
        wrapMode: Text.WordWrap
        color: root.Theme.current.onSurface
        font.pixelSize: 17
        font.weight: Font.DemiBold
    }
    AppTextField {
        id: password
        objectName: "box_config.router.glinet.password_prompt.password_field"
        Layout.fillWidth: true
        placeholderText: qsTr("Password")
        echoMode: TextInput.Password
        passwordCharacter: "•"
        focus: true
        enabled: !root.cubit.busy
        Component.onCompleted: forceActiveFocus()
        onAccepted: root.cubit.join(text)
    }
    AppButton {
        objectName: "box_config.router.glinet.password_prompt.connect_button"
        Layout.fillWidth: true
        text: qsTr("Connect")
        busy: root.cubit.busy
        enabled: !root.cubit.busy
        onClicked: root.cubit.join(password.text)
    }
    AppButton {
        objectName: "box_config.router.glinet.password_prompt.cancel_button"
        Layout.fillWidth: true
        variant: AppButton.Text
        text: qsTr("Pick another network")
        enabled: !root.cubit.busy
        onClicked: root.cubit.cancelPrompt()
    }
}
