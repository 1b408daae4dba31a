pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Rescue

// The rescue screen: what the App uses on disk and three ways to free space.
Item {
    id: root
    required property SplashRescueCubit cubit
    objectName: "rescue.page"

    Component.onCompleted: root.cubit.start()

    Flickable {
        id: scroller
        anchors.fill: parent
        contentHeight: column.implicitHeight + 64
        clip: true
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            width: Math.min(640, scroller.width - 48)
            x: (scroller.width - width) / 2
            y: 32
            spacing: 16

            Text {
                objectName: "rescue.page.icon"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: "\u26A0"
                color: root.Theme.current.warning
                font.pixelSize: 56
            }
            Text {
                objectName: "rescue.page.title"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Device storage full")
                color: root.Theme.current.onSurface
                font.pixelSize: 26
                font.bold: true
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "rescue.page.intro"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Zavro could not start. Free up some space to get the app running again.")
                color: root.Theme.current.onSurface
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "rescue.page.reason"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.cubit.initDiskFull
                      ? qsTr("Disk ran out of space during initialization.")
                      : qsTr("Not enough free space available at startup.")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }

            RescueUsageCard {
                Layout.fillWidth: true
                cubit: root.cubit
            }

            Rectangle {
                objectName: "rescue.page.message"
                Layout.fillWidth: true
                visible: root.cubit.messageText.length > 0
                implicitHeight: messageLabel.implicitHeight + 24
                radius: 8
                color: root.Theme.current.successContainer
                border.color: root.Theme.current.successOutline
                Text {
                    id: messageLabel
                    anchors.fill: parent
                    anchors.margins: 12
                    text: root.cubit.messageText
                    color: root.Theme.current.onSuccessContainer
                    wrapMode: Text.WordWrap
                }
            }

            Repeater {
                model: root.cubit.actions
                delegate: RescueActionTile {
                    id: tile
                    required property string key
                    Layout.fillWidth: true
                    objectName: "rescue.page.action." + tile.key
                    onActivated: root.cubit.requestAction(tile.kind)
                }
            }

            Text {
                objectName: "rescue.page.closing"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Quit Zavro and relaunch the app when you're done.")
                color: root.Theme.current.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
        }
    }

    RescueConfirmDialog {
        cubit: root.cubit
        anchors.centerIn: parent
    }

    Rectangle {
        objectName: "rescue.page.busy_overlay"
        anchors.fill: parent
        visible: root.cubit.busy
        color: root.Theme.current.scrim
        MouseArea {
            anchors.fill: parent
        }
        BusyIndicator {
            anchors.centerIn: parent
            running: root.cubit.busy
        }
    }
}
