import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.BoxConfig

// The guest Wi-Fi: its name and today's access code, with a fresh code on request. Takes no room
// until the box named its guest network.
ColumnLayout {
    id: root

    required property RouterGuestWifiCubit cubit

    objectName: "router_config.guest"
    visible: root.cubit.known
    spacing: 8

    Label {
        text: qsTr("Guest WiFi")
        color: root.Theme.current.onSurface
        font.pixelSize: 16
        font.weight: Font.DemiBold
    }
    Rectangle {
        objectName: "box_config.router.guest_wifi_card"
        Layout.fillWidth: true
        implicitHeight: content.implicitHeight + 24
        radius: 12
        color: root.Theme.current.surfaceVariant
        border.color: root.Theme.current.cardBorder
        ColumnLayout {
            id: content
            anchors.fill: parent
            anchors.margins: 12
            spacing: 6
            RowLayout {
                Layout.fillWidth: true
                spacing: 10
                MdiIcon {
                    codePoint: 0xF0003
                    size: 22
                    color: root.Theme.current.primary
                }
                AppLabel {
                    objectName: "box_config.router.guest_wifi_ssid"
                    Layout.fillWidth: true
                    text: root.cubit.ssid
                    elide: Text.ElideRight
                    color: root.Theme.current.onSurface
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
                ToolButton {
                    objectName: "box_config.router.guest_wifi_rotate_button"
                    enabled: !root.cubit.rotating
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Refresh access code")
                    contentItem: MdiIcon {
                        id: rotateIcon
                        codePoint: 0xF0450
                        size: 22
                        color: root.Theme.current.onSurfaceVariant
                        NumberAnimation on rotation {
                            from: 0
                            to: 360
                            duration: 900
                            loops: Animation.Infinite
                            running: root.cubit.rotating
                            // A value source's `target` is not set, so the icon is named: once the
                            // code is rotated it stands upright again.
                            onRunningChanged: if (!running) rotateIcon.rotation = 0
                        }
                    }
                    onClicked: rotationDialog.open()
                }
            }
            Label {
                text: qsTr("Today's access code")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
            }
            TextEdit {
                objectName: "box_config.router.guest_wifi_key"
                Layout.fillWidth: true
                readOnly: true
                selectByMouse: true
                text: root.cubit.key
                color: root.Theme.current.onSurface
                font.pixelSize: 26
                font.family: "monospace"
                font.letterSpacing: 2
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Guests reach the box over this (app + videos). The code rotates automatically every day.")
                wrapMode: Text.WordWrap
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
            }
        }
    }

    ThemedDialog {
        id: rotationDialog
        title: qsTr("Refresh guest WiFi code?")
        closePolicy: Popup.CloseOnEscape
        Label {
            objectName: "box_config.router.guest_wifi_rotate_dialog_body"
            width: parent ? parent.width : implicitWidth
            text: qsTr("The current access code will become invalid. Connected guests will be disconnected and must reconnect with the new code. Your connection to the box may also be interrupted briefly.")
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurface
        }
        rejectText: qsTr("Cancel")
        rejectKey: "box_config.router.guest_wifi_rotate_cancel_button"
        acceptText: qsTr("Refresh code")
        acceptKey: "box_config.router.guest_wifi_rotate_confirm_button"
        onAccepted: root.cubit.refreshCode()
    }
}
