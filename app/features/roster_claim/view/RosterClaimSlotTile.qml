pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared

// One free slot: its shirt number (or a person), the player's name and position. While a slot is
// being claimed every tile is disabled and the others fade.
AbstractButton {
    id: root

    required property string slotId
    required property string name
    required property string number
    required property string position
    required property bool claiming
    required property string claimedId
    readonly property bool isClaimed: root.claiming && root.claimedId === root.slotId
    signal picked(string slotId)

    objectName: "roster_claim.slot_pick.tile." + root.slotId
    implicitHeight: 68
    enabled: !root.claiming
    hoverEnabled: true
    opacity: root.claiming && !root.isClaimed ? 0.5 : 1

    background: Rectangle {
        radius: 14
        color: root.hovered ? root.Theme.current.surfaceVariant : root.Theme.current.surface
        border.width: 1
        border.color: root.isClaimed ? root.Theme.current.primary : root.Theme.current.cardBorder
    }
    contentItem: Item {
        Rectangle {
            id: badge
            anchors.left: parent.left
            anchors.leftMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 40
            height: 40
            radius: 20
            color: Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b, 0.15)
            AppLabel {
                anchors.centerIn: parent
                visible: root.number.length > 0
                text: root.number
                color: root.Theme.current.primary
                font.pixelSize: 16
                font.weight: Font.Bold
            }
            MdiIcon {
                anchors.centerIn: parent
                visible: root.number.length === 0
                codePoint: 0xF0004 // account
                size: 22
                color: root.Theme.current.primary
            }
        }
        Column {
            anchors.left: badge.right
            anchors.leftMargin: 14
            anchors.right: trailing.left
            anchors.rightMargin: 10
            anchors.verticalCenter: parent.verticalCenter
            spacing: 2
            AppLabel {
                width: parent.width
                elide: Text.ElideRight
                text: root.name.length > 0 ? root.name : qsTr("Player")
                color: root.Theme.current.onSurface
                font.pixelSize: 16
                font.weight: Font.DemiBold
            }
            AppLabel {
                width: parent.width
                visible: root.position.length > 0
                elide: Text.ElideRight
                text: root.position
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 13
            }
        }
        Item {
            id: trailing
            anchors.right: parent.right
            anchors.rightMargin: 14
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            BusyIndicator {
                anchors.fill: parent
                visible: root.isClaimed
                running: visible
                palette.dark: root.Theme.current.primary
                palette.text: root.Theme.current.primary
            }
            MdiIcon {
                anchors.centerIn: parent
                visible: !root.isClaimed
                codePoint: 0xF0142 // chevron-right
                size: 24
                color: root.Theme.current.mutedIcon
            }
        }
    }
    onClicked: root.picked(root.slotId)
}
