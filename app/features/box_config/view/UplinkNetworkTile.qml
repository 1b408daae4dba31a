pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RecorderSetup
import Zavro.BoxConfig

// One network of the uplink section: its signal, name and state, a lock for encrypted ones and,
// for saved networks, the remove button. Its key ends in the SSID.
ItemDelegate {
    id: root

    required property string ssid
    required property bool seen
    /// A `BoxConfigKinds` signal level; read only while `seen`.
    required property int level
    property bool encrypted: false
    property bool connected: false
    property bool removable: false
    property bool working: false
    /// What the subtitle says when the scan did not see the network.
    property string unseenText
    property bool busy: false

    signal removeAsked()

    objectName: "box_config.router.glinet.network_tile." + root.ssid
    Layout.fillWidth: true
    leftPadding: 12
    rightPadding: 4
    topPadding: 6
    bottomPadding: 6
    hoverEnabled: true
    background: Rectangle {
        radius: 10
        color: root.connected ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                                        root.Theme.current.primary.b, 0.08)
             : root.hovered && root.enabled ? root.Theme.current.surfaceVariant : "transparent"
    }
    contentItem: RowLayout {
        spacing: 12
        WifiSignalIcon {
            visible: root.seen
            level: root.level
            color: root.connected ? root.Theme.current.primary : root.Theme.current.onSurfaceVariant
        }
        MdiIcon {
            visible: !root.seen
            codePoint: 0xF05A9
            size: 24
            color: root.connected ? root.Theme.current.primary : root.Theme.current.onSurfaceVariant
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            AppLabel {
                Layout.fillWidth: true
                text: root.ssid
                elide: Text.ElideRight
                color: root.connected ? root.Theme.current.primary : root.Theme.current.onSurface
                font.pixelSize: 14
                font.weight: root.connected ? Font.DemiBold : Font.Normal
            }
            AppLabel {
                Layout.fillWidth: true
                visible: text !== ""
                text: root.seen ? qsTr("Signal: %1").arg(root.level === BoxConfigKinds.Excellent ? qsTr("Excellent")
                                                      : root.level === BoxConfigKinds.Good ? qsTr("Good")
                                                      : root.level === BoxConfigKinds.Fair ? qsTr("Fair")
                                                      : qsTr("Weak"))
                                : root.unseenText
                elide: Text.ElideRight
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
            }
        }
        BusyIndicator {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            visible: root.working
            running: root.working
        }
        MdiIcon {
            visible: !root.working && root.connected
            codePoint: 0xF05E0
            size: 20
            color: root.Theme.current.primary
        }
        MdiIcon {
            visible: !root.working && !root.connected && root.encrypted
            codePoint: 0xF033E
            size: 16
            color: root.Theme.current.onSurfaceVariant
        }
        ToolButton {
            objectName: "box_config.router.glinet.forget_button." + root.ssid
            visible: root.removable && !root.working
            enabled: !root.busy
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Remove network")
            contentItem: MdiIcon {
                codePoint: 0xF01B4
                size: 20
                color: root.Theme.current.onSurfaceVariant
            }
            onClicked: root.removeAsked()
        }
    }
}
