pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// A category's heading in the statistics: its colour dot (none without a category), its label
// and the sum of its rows' counts.
Item {
    id: root

    required property containerStatsRow entry

    width: parent ? parent.width : 0
    height: 28
    Row {
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6
        Rectangle {
            visible: root.entry.colored
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: root.entry.colored ? root.entry.color : "transparent"
        }
        AppLabel {
            text: root.entry.label.toUpperCase()
            font.pixelSize: 11
            font.bold: true
            font.letterSpacing: 0.8
            color: root.Theme.current.onSurfaceVariant
        }
    }
    AppLabel {
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        text: root.entry.total
        font.pixelSize: 12
        color: root.Theme.current.onSurfaceVariant
    }
}
