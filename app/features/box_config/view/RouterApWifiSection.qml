pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.BoxConfig

// The box's own access point: the form for its name, a new password and (on a box with its own
// access point) the channel; after a change the new details to reconnect with.
ColumnLayout {
    id: root

    required property RouterApWifiCubit cubit

    objectName: "router_config.ap"
    spacing: 10
    Component.onCompleted: if (!root.cubit.loading) ssidField.text = root.cubit.loadedSsid

    Connections {
        // A cubit's type description names no base (it is a template), so qmllint learns
        // from the cast that it is a QObject.
        target: root.cubit as QtObject
        function onStateChanged() {
            if (!root.cubit.loading && ssidField.text === "" && !ssidField.activeFocus)
                ssidField.text = root.cubit.loadedSsid;
        }
    }

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        visible: root.cubit.loading
        running: visible
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: root.cubit.failure !== BoxConfigKinds.NoApFailure
        spacing: 10
        MdiIcon {
            Layout.alignment: Qt.AlignHCenter
            codePoint: 0xF05AA
            size: 36
            color: root.Theme.current.error
        }
        AppLabel {
            objectName: "box_config.ap.error_text"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurface
            text: root.cubit.failure === BoxConfigKinds.Ambiguous
                  ? qsTr("The box wifi cannot be determined automatically.")
                  : qsTr("The router is currently unreachable.")
        }
        AppButton {
            objectName: "box_config.ap.retry_button"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Try again")
            onClicked: root.cubit.reload()
        }
    }

    RouterApWifiResult {
        Layout.fillWidth: true
        visible: root.cubit.hasResult
        cubit: root.cubit
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: !root.cubit.loading && root.cubit.failure === BoxConfigKinds.NoApFailure && !root.cubit.hasResult
        spacing: 10

        Label {
            Layout.fillWidth: true
            text: qsTr("Box wifi")
            color: root.Theme.current.onSurface
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Change the wifi name and password devices use to connect directly to the Zavro box.")
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 13
        }
        Rectangle {
            objectName: "box_config.ap.state_banner"
            Layout.fillWidth: true
            visible: root.cubit.stateMessage !== BoxConfigKinds.NoApChange
            implicitHeight: bannerRow.implicitHeight + 16
            radius: 10
            color: root.Theme.current.errorContainer
            RowLayout {
                id: bannerRow
                anchors.fill: parent
                anchors.margins: 8
                spacing: 8
                MdiIcon {
                    codePoint: 0xF0026
                    size: 20
                    color: root.Theme.current.onErrorContainer
                }
                AppLabel {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    color: root.Theme.current.onErrorContainer
                    font.pixelSize: 12
                    text: root.cubit.stateMessage === BoxConfigKinds.ApChangePending
                          ? qsTr("The last wifi change is still being applied.")
                          : qsTr("The last wifi change could not be applied: %1").arg(root.cubit.stateReason)
                }
                ToolButton {
                    objectName: "box_config.ap.state_refresh_button"
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Try again")
                    contentItem: MdiIcon {
                        codePoint: 0xF0450
                        size: 20
                        color: root.Theme.current.onErrorContainer
                    }
                    onClicked: root.cubit.reload()
                }
            }
        }
        Label {
            // In line with the field, past the icon in front of it.
            Layout.leftMargin: 30
            text: qsTr("Wifi name (SSID)")
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            MdiIcon {
                codePoint: 0xF05A9
                size: 22
                color: root.Theme.current.onSurfaceVariant
            }
            AppTextField {
                id: ssidField
                objectName: "box_config.ap.ssid_field"
                Layout.fillWidth: true
                maximumLength: 32
                enabled: !root.cubit.saving
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 30
            visible: root.cubit.ssidRefused
            text: qsTr("Use 1–32 characters: A–Z, a–z, 0–9, _ or -.")
            wrapMode: Text.WordWrap
            color: root.Theme.current.error
            font.pixelSize: 12
        }
        AppLabel {
            Layout.alignment: Qt.AlignRight
            text: ssidField.length + "/32"
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 11
        }
        Label {
            Layout.leftMargin: 30
            text: qsTr("New password")
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            MdiIcon {
                codePoint: 0xF033E
                size: 22
                color: root.Theme.current.onSurfaceVariant
            }
            AppTextField {
                id: passwordField
                objectName: "box_config.ap.password_field"
                Layout.fillWidth: true
                echoMode: TextInput.Password
                passwordCharacter: "•"
                enabled: !root.cubit.saving
            }
        }
        Label {
            Layout.fillWidth: true
            Layout.leftMargin: 30
            text: qsTr("At least 12 characters. Leave empty to keep the current password.")
            wrapMode: Text.WordWrap
            color: root.cubit.passwordRefused ? root.Theme.current.error : root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
        }
        AppLabel {
            objectName: "box_config.ap.guest_preview"
            Layout.fillWidth: true
            visible: root.cubit.mode === RouterMode.Glinet
            text: qsTr("The guest wifi will be called “%1”.").arg(root.cubit.guestPreview(ssidField.text))
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurface
            font.pixelSize: 13
        }
        Label {
            objectName: "box_config.ap.guest_cut_note"
            Layout.fillWidth: true
            visible: root.cubit.mode === RouterMode.Glinet && root.cubit.guestNameCut(ssidField.text)
            text: qsTr("The guest wifi name will use only the first 26 characters.")
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 11
        }
        Label {
            visible: root.cubit.mode === RouterMode.Internal
            text: qsTr("Channel")
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
        }
        Row {
            objectName: "box_config.router.internal.channel_segments"
            visible: root.cubit.mode === RouterMode.Internal
            spacing: 0
            Repeater {
                model: [1, 6, 11]
                AbstractButton {
                    id: segment
                    required property int modelData
                    objectName: "box_config.router.internal.channel_segments." + segment.modelData
                    width: 64
                    height: 36
                    checked: root.cubit.shownChannel === segment.modelData
                    onClicked: root.cubit.chooseChannel(segment.modelData)
                    background: Rectangle {
                        color: segment.checked ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                                                         root.Theme.current.primary.b, 0.18)
                                               : "transparent"
                        border.color: root.Theme.current.outline
                        radius: 6
                    }
                    contentItem: AppLabel {
                        text: segment.modelData
                        horizontalAlignment: Text.AlignHCenter
                        verticalAlignment: Text.AlignVCenter
                        color: segment.checked ? root.Theme.current.primary : root.Theme.current.onSurface
                        font.weight: segment.checked ? Font.DemiBold : Font.Normal
                    }
                }
            }
        }
        AppButton {
            objectName: "box_config.ap.save_button"
            Layout.fillWidth: true
            Layout.topMargin: 6
            text: qsTr("Save wifi settings")
            busy: root.cubit.saving
            enabled: !root.cubit.saving
            onClicked: if (root.cubit.check(ssidField.text, passwordField.text)) changeDialog.open()
        }
    }

    ThemedDialog {
        id: changeDialog
        title: qsTr("Change box wifi?")
        closePolicy: Popup.CloseOnEscape
        Label {
            objectName: "box_config.ap.confirm_dialog_body"
            width: parent ? parent.width : implicitWidth
            text: qsTr("All devices, including this app, will disconnect from the box wifi and must reconnect with the new details. Recording will continue.")
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurface
        }
        rejectText: qsTr("Cancel")
        rejectKey: "box_config.ap.confirm_dialog_cancel"
        acceptText: qsTr("Apply change")
        acceptKey: "box_config.ap.confirm_dialog_confirm"
        onAccepted: root.cubit.apply(ssidField.text, passwordField.text)
    }
}
