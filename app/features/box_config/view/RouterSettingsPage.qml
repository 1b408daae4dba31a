pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.BoxConfig

// The box menu's Wifi settings: behind the travel router the uplink, the guest Wi-Fi and the
// access point, with pull-to-refresh of the uplink; otherwise the access point alone.
Item {
    id: root

    /// Built by the box page for this panel.
    required property RouterSettingsController controller
    readonly property bool glinet: root.controller.mode === RouterMode.Glinet

    objectName: "router_config.page"

    BusyIndicator {
        anchors.centerIn: parent
        visible: root.controller.loading
        running: visible
    }

    Flickable {
        id: flick
        objectName: "router_config.scroll"
        anchors.fill: parent
        visible: !root.controller.loading
        contentHeight: column.implicitHeight + 32
        clip: true
        boundsBehavior: root.glinet ? Flickable.DragOverBounds : Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}
        onDragEnded: if (root.glinet && contentY < -60) root.controller.refresh()

        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            y: -height - 4 - flick.contentY * 0
            width: 28
            height: 28
            visible: root.glinet && flick.contentY < -20
            running: visible
        }

        ColumnLayout {
            id: column
            x: 16
            y: 16
            width: flick.width - 32
            spacing: 24

            Repeater {
                model: root.glinet && root.controller.uplink !== null ? 1 : 0
                UplinkWifiSection {
                    Layout.fillWidth: true
                    cubit: root.controller.uplink
                }
            }
            Repeater {
                model: root.glinet && !root.controller.exclusive && root.controller.guest !== null ? 1 : 0
                RouterGuestWifiCard {
                    Layout.fillWidth: true
                    cubit: root.controller.guest
                }
            }
            Repeater {
                model: !root.controller.exclusive && root.controller.ap !== null ? 1 : 0
                RouterApWifiSection {
                    Layout.fillWidth: true
                    cubit: root.controller.ap
                }
            }
        }
    }
}
