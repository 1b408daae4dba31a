import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RecorderSetup

// The box's link code, to be entered in the web app, and the confirmation of the link.
Item {
    id: root

    required property RecorderSetupBloc bloc

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 460)
        spacing: 16
        Label {
            Layout.fillWidth: true
            text: qsTr("Zavro box set up successfully!")
            horizontalAlignment: Text.AlignHCenter
            color: root.Theme.current.onSurface
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Your link code:")
            horizontalAlignment: Text.AlignHCenter
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 14
        }
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            implicitWidth: code.implicitWidth + 48
            implicitHeight: code.implicitHeight + 28
            radius: 12
            color: Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b, 0.12)
            AppLabel {
                id: code
                objectName: "recorder_setup.org_link.code"
                anchors.centerIn: parent
                text: root.bloc.linkCode
                color: root.Theme.current.onSurface
                font.family: "monospace"
                font.pixelSize: 34
                font.bold: true
                font.letterSpacing: 8
            }
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Enter this code in the Zavro web app to link the box with your organization.")
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 14
        }
        AppButton {
            objectName: "recorder_setup.org_link.confirm_button"
            Layout.fillWidth: true
            Layout.topMargin: 8
            text: qsTr("Confirm link")
            // Disabled while the link is asked for, so a second tap sends nothing.
            enabled: !root.bloc.busy
            busy: root.bloc.busy
            onClicked: root.bloc.confirmLink()
        }
    }
}
