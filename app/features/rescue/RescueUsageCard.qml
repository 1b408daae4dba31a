pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// How much the App uses in its data directory, by kind.
Rectangle {
    id: root
    required property SplashRescueCubit cubit
    objectName: "rescue.page.usage_card"
    function pick(german: string, english: string): string {
        return root.cubit.english ? english : german
    }
    implicitHeight: content.implicitHeight + 32
    radius: 12
    color: "#1c1f24"

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        Text {
            text: root.pick("Zavro belegt auf diesem Gerät:", "Zavro uses on this device:")
            color: "#f2f2f2"
            font.bold: true
        }
        RowLayout {
            objectName: "rescue.page.usage.scanning"
            visible: root.cubit.scanning
            BusyIndicator {
                implicitWidth: 24
                implicitHeight: 24
                running: root.cubit.scanning
            }
            Text {
                text: root.pick("Speicher wird geprüft…", "Checking storage…")
                color: "#9aa0a6"
            }
        }
        Repeater {
            model: root.cubit.scanning ? [] : [
                { key: "videos", label: root.pick("Videos", "Videos"), value: root.cubit.videosText },
                { key: "database", label: root.pick("Datenbank", "Database"), value: root.cubit.databaseText },
                { key: "cache", label: root.pick("Cache", "Cache"), value: root.cubit.cacheText },
                { key: "logs", label: root.pick("Logs", "Logs"), value: root.cubit.logsText }
            ]
            delegate: RowLayout {
                id: row
                required property var modelData
                objectName: "rescue.page.usage." + row.modelData.key
                Layout.fillWidth: true
                Text {
                    Layout.fillWidth: true
                    text: row.modelData.label
                    color: "#f2f2f2"
                }
                Text {
                    objectName: "rescue.page.usage." + row.modelData.key + ".value"
                    text: row.modelData.value
                    color: "#f2f2f2"
                    font.family: "monospace"
                }
            }
        }
    }
}
