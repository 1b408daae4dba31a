pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Sharing

// The borrowed live streams of a session, one card each: a tap plays it where a workspace can,
// the broken-link button removes it. Nothing shows while there is none.
Column {
    id: root

    property GuestLiveCubit cubit: null
    property bool canPlay: false

    signal play(string tileId)

    spacing: 8
    visible: root.cubit !== null && root.cubit.tiles.count > 0

    Repeater {
        model: root.cubit ? root.cubit.tiles : null

        Rectangle {
            id: tile
            required property string rowId
            required property string title
            objectName: "sharing.guest.live_tile"
            width: root.width
            height: 64
            radius: 12
            color: tap.containsMouse && root.canPlay ? root.Theme.current.surfaceVariant : root.Theme.current.surface
            border.color: root.Theme.current.cardBorder
            border.width: 1

            MouseArea {
                id: tap
                anchors.fill: parent
                enabled: root.canPlay
                hoverEnabled: true
                cursorShape: root.canPlay ? Qt.PointingHandCursor : Qt.ArrowCursor
                onClicked: root.play(tile.rowId)
            }
            MdiIcon {
                id: icon
                anchors.left: parent.left
                anchors.leftMargin: 14
                anchors.verticalCenter: parent.verticalCenter
                codePoint: 0xF1720 // broadcast
                size: 26
                color: root.Theme.current.primary
            }
            Column {
                anchors.left: icon.right
                anchors.leftMargin: 12
                anchors.right: remove.left
                anchors.rightMargin: 8
                anchors.verticalCenter: parent.verticalCenter
                spacing: 2
                Row {
                    width: parent.width
                    spacing: 8
                    AppLabel {
                        id: title
                        width: Math.min(implicitWidth, parent.width - badge.width - 8)
                        text: tile.title.length > 0 ? tile.title
                                                              : qsTr("Live from the pitch")
                        elide: Text.ElideRight
                        font.pixelSize: 15
                        font.weight: Font.DemiBold
                        color: root.Theme.current.onSurface
                    }
                    Rectangle {
                        id: badge
                        anchors.verticalCenter: title.verticalCenter
                        width: badgeLabel.implicitWidth + 12
                        height: 18
                        radius: 9
                        color: Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                                       root.Theme.current.primary.b, 0.15)
                        Label {
                            id: badgeLabel
                            anchors.centerIn: parent
                            text: qsTr("Guest")
                            font.pixelSize: 11
                            font.weight: Font.DemiBold
                            color: root.Theme.current.primary
                        }
                    }
                }
                Label {
                    text: qsTr("Live from the pitch")
                    font.pixelSize: 12
                    color: root.Theme.current.onSurfaceVariant
                }
            }
            ToolButton {
                id: remove
                objectName: "sharing.guest.live_remove_button"
                anchors.right: parent.right
                anchors.rightMargin: 6
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                onClicked: root.cubit.removeTile(tile.rowId)
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Remove live connection")
                contentItem: MdiIcon {
                    codePoint: 0xF0338 // link-off
                    size: 20
                    color: root.Theme.current.onSurfaceVariant
                }
            }
        }
    }
}
