import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RecorderSetup

// The travel router's admin password, asked once: no password is built in, and the one typed
// is kept in the system's key store.
Item {
    id: root

    required property RecorderSetupBloc bloc

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 440)
        spacing: 16
        MdiIcon {
            Layout.alignment: Qt.AlignHCenter
            codePoint: 0xF0469
            size: 56
            color: root.Theme.current.primary
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Router password")
            horizontalAlignment: Text.AlignHCenter
            color: root.Theme.current.onSurface
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Enter the admin password of the GL.iNet travel router. It is kept in this computer's key store.")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 14
        }
        SetupPasswordField {
            id: field
            objectName: "recorder_setup.router_password.password_field"
            toggleKey: "recorder_setup.router_password.obscure_toggle"
            Layout.fillWidth: true
            placeholderText: qsTr("Router password")
            onAccepted: if (text.length > 0) root.bloc.submitRouterPassword(text)
        }
        AppButton {
            objectName: "recorder_setup.router_password.submit_button"
            Layout.fillWidth: true
            enabled: field.text.length > 0
            text: qsTr("Continue")
            onClicked: root.bloc.submitRouterPassword(field.text)
        }
    }
}
