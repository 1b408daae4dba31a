import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.BoxConfig

// What a successful access-point change leaves to reconnect with: the new names and the password,
// masked until asked for.
ColumnLayout {
    id: root

    required property RouterApWifiCubit cubit
    property bool passwordShown: false

    spacing: 8

    MdiIcon {
        Layout.alignment: Qt.AlignHCenter
        codePoint: root.cubit.resultStatus === BoxConfigKinds.ApResultReloadFailed ? 0xF0709 : 0xF16BE
        size: 40
        color: root.Theme.current.primary
    }
    AppLabel {
        objectName: "box_config.ap.result_headline"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        color: root.Theme.current.onSurface
        font.pixelSize: 15
        font.weight: Font.DemiBold
        text: root.cubit.resultStatus === BoxConfigKinds.ApResultApplied ? qsTr("The new wifi details are active.")
            : root.cubit.resultStatus === BoxConfigKinds.ApResultReloadFailed ? qsTr("Configuration saved — please restart the box once.")
            : qsTr("Change is being applied")
    }
    Label {
        text: qsTr("Box wifi")
        color: root.Theme.current.onSurfaceVariant
        font.pixelSize: 12
    }
    TextEdit {
        objectName: "box_config.ap.result_ssid"
        Layout.fillWidth: true
        readOnly: true
        selectByMouse: true
        text: root.cubit.resultSsid
        color: root.Theme.current.onSurface
        font.pixelSize: 14
    }
    Label {
        visible: root.cubit.resultGuestSsid !== ""
        text: qsTr("Guest wifi")
        color: root.Theme.current.onSurfaceVariant
        font.pixelSize: 12
    }
    TextEdit {
        objectName: "box_config.ap.result_guest_ssid"
        Layout.fillWidth: true
        visible: root.cubit.resultGuestSsid !== ""
        readOnly: true
        selectByMouse: true
        text: root.cubit.resultGuestSsid
        color: root.Theme.current.onSurface
        font.pixelSize: 14
    }
    Label {
        text: qsTr("Password")
        color: root.Theme.current.onSurfaceVariant
        font.pixelSize: 12
    }
    RowLayout {
        Layout.fillWidth: true
        TextEdit {
            objectName: "box_config.ap.result_password"
            Layout.fillWidth: true
            readOnly: true
            selectByMouse: root.passwordShown
            text: root.cubit.sentPassword === "" ? qsTr("Password remains unchanged")
                : root.passwordShown ? root.cubit.sentPassword
                : "•".repeat(root.cubit.sentPassword.length)
            color: root.Theme.current.onSurface
            font.pixelSize: 14
            wrapMode: TextEdit.Wrap
        }
        ToolButton {
            objectName: "box_config.ap.result_password_show"
            visible: root.cubit.sentPassword !== ""
            ToolTip.visible: hovered
            ToolTip.text: root.passwordShown ? qsTr("Hide password") : qsTr("Show password")
            contentItem: MdiIcon {
                codePoint: root.passwordShown ? 0xF0209 : 0xF0208
                size: 20
                color: root.Theme.current.onSurfaceVariant
            }
            onClicked: root.passwordShown = !root.passwordShown
        }
    }
    Label {
        Layout.fillWidth: true
        Layout.topMargin: 4
        text: qsTr("Reconnect now in your device's wifi settings.")
        wrapMode: Text.WordWrap
        color: root.Theme.current.onSurfaceVariant
        font.pixelSize: 12
    }
}
