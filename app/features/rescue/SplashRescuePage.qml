pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// The rescue screen: what the App uses on disk and three ways to free space.
Item {
    id: root
    required property SplashRescueCubit cubit
    objectName: "rescue.page"
    function pick(german: string, english: string): string {
        return root.cubit.english ? english : german
    }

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
                color: "#f5a623"
                font.pixelSize: 56
            }
            Text {
                objectName: "rescue.page.title"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.pick("Gerätespeicher voll", "Device storage full")
                color: "#f2f2f2"
                font.pixelSize: 26
                font.bold: true
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "rescue.page.intro"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.pick("Zavro konnte nicht starten. Räume etwas auf, damit die App wieder läuft.",
                                      "Zavro could not start. Free up some space to get the app running again.")
                color: "#f2f2f2"
                wrapMode: Text.WordWrap
            }
            Text {
                objectName: "rescue.page.reason"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.cubit.initDiskFull
                      ? root.pick("Beim Initialisieren ist der Speicher vollgelaufen.",
                                        "Disk ran out of space during initialization.")
                      : root.pick("Beim Start war zu wenig freier Speicher verfügbar.",
                                        "Not enough free space available at startup.")
                color: "#9aa0a6"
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
                color: "#1f3d2a"
                border.color: "#3fb950"
                Text {
                    id: messageLabel
                    anchors.fill: parent
                    anchors.margins: 12
                    text: root.cubit.messageText
                    color: "#d2f5dc"
                    wrapMode: Text.WordWrap
                }
            }

            Repeater {
                model: ["delete_downloads", "clear_cache", "reset"]
                delegate: RescueActionTile {
                    required property int index
                    required property string modelData
                    Layout.fillWidth: true
                    objectName: "rescue.page.action." + modelData
                    cubit: root.cubit
                    kind: index
                }
            }

            Text {
                objectName: "rescue.page.closing"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                text: root.pick("Beende Zavro und starte die App neu, wenn du fertig bist.",
                                      "Quit Zavro and relaunch the app when you're done.")
                color: "#9aa0a6"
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
        color: "#a0000000"
        MouseArea {
            anchors.fill: parent
        }
        BusyIndicator {
            anchors.centerIn: parent
            running: root.cubit.busy
        }
    }
}
