pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// A month of days to pick one from: the month and year between two arrows, the weekdays from
// Monday, six weeks of days. Days outside `first`..`last` cannot be chosen; `picked` tells the
// day tapped ("yyyy-MM-dd").
ColumnLayout {
    id: root

    /// "yyyy-MM-dd"; empty limits nothing.
    property string first: ""
    property string last: ""
    /// The day to show chosen when the grid opens.
    property string selected: ""
    /// Prefix of the element keys of the arrows and days.
    property string keyPrefix: "shared.month_grid"

    signal picked(string date)

    spacing: 6

    MonthGridModel {
        id: grid
        first: root.first
        last: root.last
        selected: root.selected
    }

    RowLayout {
        Layout.fillWidth: true
        RoundButton {
            objectName: root.keyPrefix + ".previous"
            flat: true
            enabled: grid.canGoBack
            Accessible.name: qsTr("Previous month")
            contentItem: MdiIcon {
                codePoint: 0xF0141
                size: 22
                color: root.Theme.current.onSurface
                opacity: parent.enabled ? 1 : 0.35
            }
            onClicked: grid.goBack()
        }
        AppLabel {
            objectName: root.keyPrefix + ".title"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: grid.title
            font.pixelSize: 16
            font.bold: true
            color: root.Theme.current.onSurface
        }
        RoundButton {
            objectName: root.keyPrefix + ".next"
            flat: true
            enabled: grid.canGoForward
            Accessible.name: qsTr("Next month")
            contentItem: MdiIcon {
                codePoint: 0xF0142
                size: 22
                color: root.Theme.current.onSurface
                opacity: parent.enabled ? 1 : 0.35
            }
            onClicked: grid.goForward()
        }
    }

    GridLayout {
        Layout.alignment: Qt.AlignHCenter
        columns: 7
        rowSpacing: 2
        columnSpacing: 2
        Repeater {
            model: grid.weekdays
            delegate: AppLabel {
                required property string modelData
                Layout.preferredWidth: 40
                horizontalAlignment: Text.AlignHCenter
                text: modelData
                font.pixelSize: 12
                color: root.Theme.current.onSurfaceVariant
            }
        }
        Repeater {
            model: grid.days
            delegate: AbstractButton {
                id: cell
                required property string date
                required property int day
                required property bool inMonth
                required enabled
                required property bool selected
                required property bool today
                objectName: root.keyPrefix + ".day." + cell.date
                Layout.preferredWidth: 40
                Layout.preferredHeight: 36
                hoverEnabled: true
                background: Rectangle {
                    radius: 18
                    color: cell.selected ? root.Theme.current.primary
                         : cell.hovered && cell.enabled ? root.Theme.current.surfaceVariant : "transparent"
                    border.width: cell.today && !cell.selected ? 1 : 0
                    border.color: root.Theme.current.primary
                }
                contentItem: AppLabel {
                    text: cell.day
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    font.pixelSize: 14
                    font.bold: cell.selected
                    color: cell.selected ? "white" : root.Theme.current.onSurface
                    opacity: !cell.enabled ? 0.3 : cell.inMonth ? 1 : 0.5
                }
                onClicked: {
                    if (grid.choose(cell.date))
                        root.picked(cell.date);
                }
            }
        }
    }
}
