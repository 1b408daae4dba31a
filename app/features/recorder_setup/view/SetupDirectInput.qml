import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RecorderSetup

// The first set-up of a box found on its own Wi-Fi: its name, the admin's e-mail and password.
Flickable {
    id: root

    required property RecorderSetupBloc bloc

    contentHeight: column.implicitHeight + 48
    clip: true

    ColumnLayout {
        id: column
        x: (root.width - width) / 2
        y: 24
        width: Math.min(root.width - 48, 460)
        spacing: 14
        MdiIcon {
            Layout.alignment: Qt.AlignHCenter
            codePoint: 0xF1056
            size: 56
            color: root.Theme.current.primary
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Welcome to Zavro!")
            horizontalAlignment: Text.AlignHCenter
            color: root.Theme.current.onSurface
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Your Zavro box was found and needs setup. Assign a name, an admin email, and a password.")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 14
        }
        Label {
            text: qsTr("Zavro box name")
            color: root.Theme.current.onSurface
            font.pixelSize: 13
        }
        AppTextField {
            objectName: "recorder_setup.direct_input.name_field"
            Layout.fillWidth: true
            placeholderText: qsTr("e.g. Main Pitch")
            enabled: !root.bloc.busy
            Component.onCompleted: forceActiveFocus()
            onTextChanged: root.bloc.setName(text)
        }
        Label {
            text: qsTr("Admin email (for password reset)")
            color: root.Theme.current.onSurface
            font.pixelSize: 13
        }
        AppTextField {
            objectName: "recorder_setup.direct_input.email_field"
            Layout.fillWidth: true
            placeholderText: "coach@example.com"
            inputMethodHints: Qt.ImhEmailCharactersOnly
            enabled: !root.bloc.busy
            onTextChanged: root.bloc.setEmail(text)
        }
        Label {
            text: qsTr("Admin password")
            color: root.Theme.current.onSurface
            font.pixelSize: 13
        }
        SetupPasswordField {
            objectName: "recorder_setup.direct_input.password_field"
            toggleKey: "recorder_setup.direct_input.obscure_toggle"
            Layout.fillWidth: true
            enabled: !root.bloc.busy
            onTextChanged: root.bloc.setAdminPassword(text)
        }
        AppLabel {
            objectName: "recorder_setup.direct_input.password_problem"
            Layout.fillWidth: true
            visible: root.bloc.passwordProblem.length > 0
            text: root.bloc.passwordProblem
            wrapMode: Text.WordWrap
            color: root.Theme.current.error
            font.pixelSize: 12
        }
        AppButton {
            objectName: "recorder_setup.direct_input.submit_button"
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: qsTr("Set up")
            enabled: root.bloc.canSubmitDirect
            busy: root.bloc.busy
            onClicked: root.bloc.confirmDirectSetup()
        }
    }
}
