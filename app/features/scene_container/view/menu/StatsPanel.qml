pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// The "Statistics" panel: per category the counts of the container's countable tags as bars
// against the largest; a rise keeps its row in place for a moment with a "+n" badge.
MenuScaffold {
    id: root

    required property ContainerStatsCubit stats

    objectName: "scene_container.menu.stats"
    title: qsTr("Statistics")

    BusyIndicator {
        anchors.centerIn: parent
        running: root.stats !== null && root.stats.status === ContainerStatsCubit.Loading
        visible: running
    }

    Column {
        visible: root.stats !== null && root.stats.emptyText.length > 0
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 10
        MdiIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            codePoint: root.stats && root.stats.status === ContainerStatsCubit.Failed ? 0xF05D6 : 0xF0128
            size: 40
            color: root.Theme.current.mutedIcon
        }
        AppLabel {
            objectName: "scene_container.stats.info"
            width: parent.width
            wrapMode: Text.WordWrap
            horizontalAlignment: Text.AlignHCenter
            text: root.stats ? root.stats.emptyText : ""
            font.pixelSize: 12
            color: root.Theme.current.onSurfaceVariant
        }
    }

    ListView {
        id: list
        anchors.fill: parent
        anchors.margins: 8
        clip: true
        spacing: 4
        model: root.stats ? root.stats.rows : null
        ScrollBar.vertical: ScrollBar {}

        // One of the two kinds per row; a Repeater of one rather than a Loader, whose inline
        // components Qt 6.4 refuses inside a bound delegate ("outside its creation context").
        delegate: Column {
            id: slot
            required property containerStatsRow row
            readonly property bool isHeader: slot.row.header
            width: list.width

            Repeater {
                model: slot.isHeader ? 1 : 0
                StatsCategoryHeader {
                    width: slot.width
                    entry: slot.row
                }
            }
            Repeater {
                model: slot.isHeader ? 0 : 1
                StatsTagRow {
                    width: slot.width
                    entry: slot.row
                }
            }
        }

        footer: AppLabel {
            width: list.width
            visible: text.length > 0
            topPadding: 8
            wrapMode: Text.WordWrap
            text: root.stats ? root.stats.footnote : ""
            font.pixelSize: 11
            color: root.Theme.current.onSurfaceVariant
        }
    }
}
