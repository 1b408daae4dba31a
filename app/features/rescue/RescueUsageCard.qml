import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Rescue

// How much the App uses in its data directory, by kind.
Rectangle {
    id: root
    required property SplashRescueCubit cubit
    objectName: "rescue.page.usage_card"
    implicitHeight: content.implicitHeight + 32
    radius: 12
    color: root.Theme.current.surface
    border.color: root.Theme.current.outline

    ColumnLayout {
        id: content
        anchors.fill: parent
        anchors.margins: 16
        spacing: 8

        Text {
            text: qsTr("Zavro uses on this device:")
            color: root.Theme.current.onSurface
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
                text: qsTr("Checking storage…")
                color: root.Theme.current.onSurfaceVariant
            }
        }
        RescueUsageRow {
            Layout.fillWidth: true
            visible: !root.cubit.scanning
            key: "videos"
            label: qsTr("Videos")
            value: root.cubit.videosText
        }
        RescueUsageRow {
            Layout.fillWidth: true
            visible: !root.cubit.scanning
            key: "database"
            label: qsTr("Database")
            value: root.cubit.databaseText
        }
        RescueUsageRow {
            Layout.fillWidth: true
            visible: !root.cubit.scanning
            key: "cache"
            label: qsTr("Cache")
            value: root.cubit.cacheText
        }
        RescueUsageRow {
            Layout.fillWidth: true
            visible: !root.cubit.scanning
            key: "logs"
            label: qsTr("Logs")
            value: root.cubit.logsText
        }
    }
}
