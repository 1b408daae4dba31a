pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.BoxConfig

// The uplink of the box's travel router: the switch, the joined network, the saved ones and the
// others of the last scan; a tap on another network opens its password prompt instead.
ColumnLayout {
    id: root

    required property UplinkWifiCubit cubit

    objectName: "router_config.glinet"
    spacing: 4

    BusyIndicator {
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 24
        visible: root.cubit.loading
        running: visible
    }

    ColumnLayout {
        Layout.fillWidth: true
        Layout.topMargin: 16
        visible: !root.cubit.loading && root.cubit.error !== BoxConfigKinds.NoUplinkError
        spacing: 12
        MdiIcon {
            Layout.alignment: Qt.AlignHCenter
            codePoint: 0xF0028
            size: 40
            color: root.Theme.current.error
        }
        AppLabel {
            objectName: "box_config.router.glinet.error_text"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurface
            text: root.cubit.error === BoxConfigKinds.NoSession
                  ? qsTr("Connection to the Zavro box failed: no_recorder_session")
                  : qsTr("Connection failed: %1").arg(root.cubit.errorCode)
        }
        AppButton {
            objectName: "box_config.router.glinet.retry_button"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Try again")
            onClicked: root.cubit.refresh()
        }
    }

    UplinkPasswordPrompt {
        Layout.fillWidth: true
        visible: !root.cubit.loading && root.cubit.error === BoxConfigKinds.NoUplinkError && root.cubit.promptOpen
        cubit: root.cubit
    }

    ColumnLayout {
        Layout.fillWidth: true
        visible: !root.cubit.loading && root.cubit.error === BoxConfigKinds.NoUplinkError && !root.cubit.promptOpen
        spacing: 4

        Label {
            Layout.fillWidth: true
            text: qsTr("Internet connection")
            color: root.Theme.current.onSurface
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Choose the wifi network the Zavro box should connect to.")
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 13
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 8
            spacing: 12
            BusyIndicator {
                Layout.preferredWidth: 24
                Layout.preferredHeight: 24
                visible: root.cubit.busy && root.cubit.powerPending
                running: visible
            }
            MdiIcon {
                visible: !(root.cubit.busy && root.cubit.powerPending)
                codePoint: 0xF05A9
                size: 24
                color: root.Theme.current.onSurfaceVariant
            }
            ColumnLayout {
                Layout.fillWidth: true
                spacing: 0
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Wifi")
                    color: root.Theme.current.onSurface
                    font.pixelSize: 14
                }
                Label {
                    visible: !root.cubit.switchValue
                    text: qsTr("Off")
                    color: root.Theme.current.onSurfaceVariant
                    font.pixelSize: 12
                }
            }
            AppSwitch {
                objectName: "box_config.router.glinet.wifi_toggle"
                checked: root.cubit.switchValue
                enabled: root.cubit.switchEnabled
                // The cubit decides; the switch shows what it says.
                onToggled: {
                    const wanted = checked;
                    checked = Qt.binding(() => root.cubit.switchValue);
                    root.cubit.switchPower(wanted);
                }
            }
        }

        BoxConfigSectionHeader {
            visible: root.cubit.connectedSsid !== ""
            heading: qsTr("Connected")
        }
        Repeater {
            model: root.cubit.connectedSsid !== "" ? 1 : 0
            UplinkNetworkTile {
                ssid: root.cubit.connected.ssid
                seen: root.cubit.connected.seen
                level: root.cubit.connected.level
                connected: true
                removable: true
                busy: root.cubit.busy
                working: root.cubit.busySsid === root.cubit.connected.ssid
                onRemoveAsked: forgetDialog.ask(root.cubit.connected.ssid, true)
            }
        }

        BoxConfigSectionHeader {
            visible: root.cubit.known.count > 0
            heading: qsTr("Known networks")
        }
        Repeater {
            model: root.cubit.known
            UplinkNetworkTile {
                id: knownTile
                required property string rowId
                required encrypted
                ssid: knownTile.rowId
                unseenText: qsTr("Saved")
                removable: true
                busy: root.cubit.busy
                enabled: !root.cubit.busy
                working: root.cubit.busySsid === knownTile.rowId
                onClicked: root.cubit.rejoin(knownTile.rowId)
                onRemoveAsked: forgetDialog.ask(knownTile.rowId, false)
            }
        }

        BoxConfigSectionHeader {
            heading: qsTr("Other networks")
        }
        RowLayout {
            visible: root.cubit.scanning
            spacing: 8
            BusyIndicator {
                Layout.preferredWidth: 20
                Layout.preferredHeight: 20
                running: parent.visible
            }
            Label {
                text: qsTr("Searching for networks …")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 13
            }
        }
        RowLayout {
            visible: !root.cubit.scanning && root.cubit.scanFailed
            Label {
                Layout.fillWidth: true
                text: qsTr("Network scan failed")
                color: root.Theme.current.error
                font.pixelSize: 13
            }
            AppButton {
                objectName: "box_config.router.glinet.retry_button"
                variant: AppButton.Text
                text: qsTr("Try again")
                onClicked: root.cubit.refresh()
            }
        }
        Label {
            visible: !root.cubit.scanning && !root.cubit.scanFailed && root.cubit.others.count === 0
            text: qsTr("No other networks found")
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 13
        }
        Repeater {
            model: !root.cubit.scanning && !root.cubit.scanFailed ? root.cubit.others : null
            UplinkNetworkTile {
                id: otherTile
                required property string rowId
                required encrypted
                ssid: otherTile.rowId
                enabled: !root.cubit.busy
                onClicked: root.cubit.openPrompt(otherTile.rowId)
            }
        }
    }

    UplinkForgetDialog {
        id: forgetDialog
        onConfirmed: (ssid, connected) => root.cubit.forget(ssid, connected)
    }
}
