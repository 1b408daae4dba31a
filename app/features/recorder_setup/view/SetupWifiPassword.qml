import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RecorderSetup

// The password of the chosen network, then "Connect" or back to the list.
Item {
    id: root

    required property RecorderSetupBloc bloc

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 440)
        spacing: 16
        Label {
            text: qsTr("Enter wifi password")
            color: root.Theme.current.onSurface
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        AppLabel {
            Layout.fillWidth: true
            text: root.bloc.selectedSsid
            elide: Text.ElideRight
            color: root.Theme.current.primary
            font.pixelSize: 26
            font.weight: Font.DemiBold
        }
        SetupPasswordField {
            objectName: "recorder_setup.wifi_password.password_field"
            toggleKey: "recorder_setup.wifi_password.obscure_toggle"
            Layout.fillWidth: true
            placeholderText: qsTr("Password")
            focus: true
            Component.onCompleted: forceActiveFocus()
            onTextChanged: root.bloc.setWifiPassword(text)
        }
        AppButton {
            objectName: "recorder_setup.wifi_password.connect_button"
            Layout.fillWidth: true
            text: qsTr("Connect")
            onClicked: root.bloc.confirmWifi()
        }
        AppButton {
            objectName: "recorder_setup.wifi_password.pick_another_button"
            Layout.fillWidth: true
            variant: AppButton.Outlined
            text: qsTr("Pick another network")
            onClicked: root.bloc.pickAnotherNetwork()
        }
    }
}
