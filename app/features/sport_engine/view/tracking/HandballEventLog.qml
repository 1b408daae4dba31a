pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.SportEngine

// The cockpit's log of the latest actions, newest first: time, player, action and the score
// after a goal.
Rectangle {
    id: root

    required property HandballCockpitModel cockpit

    objectName: "sport_engine.handball_cockpit.event_log"
    color: root.Theme.current.cockpitPanel
    radius: 10
    border.width: 2
    border.color: root.Theme.current.cockpitGold

    component LogRow: RowLayout {
        id: logRow
        property string time
        property string name
        property string action
        property string score
        property bool heading: false
        spacing: 8
        // Four cells whatever their texts: a new text changes a cell, never makes a new one.
        Repeater {
            model: 4
            delegate: AppLabel {
                required property int index
                Layout.fillWidth: true
                Layout.preferredWidth: [3, 4, 3, 2][index]
                text: [logRow.time, logRow.name, logRow.action, logRow.score][index]
                elide: Text.ElideRight
                font.pixelSize: logRow.heading ? 11 : 13
                font.bold: logRow.heading || index === 3
                font.capitalization: logRow.heading ? Font.AllUppercase : Font.MixedCase
                color: logRow.heading ? Qt.rgba(logRow.Theme.current.cockpitInk.r, logRow.Theme.current.cockpitInk.g, logRow.Theme.current.cockpitInk.b, 0.6)
                                      : logRow.Theme.current.cockpitInk
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 4
        LogRow {
            Layout.fillWidth: true
            heading: true
            time: qsTr("Time")
            name: qsTr("Name")
            action: qsTr("Action")
            score: qsTr("Score")
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 1
            color: root.Theme.current.cockpitGold
            opacity: 0.6
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            spacing: 2
            boundsBehavior: Flickable.StopAtBounds
            model: root.cockpit.events
            delegate: LogRow {
                id: entry
                required property string timestamp
                required name
                required action
                required score
                width: ListView.view.width
                time: entry.timestamp
            }
        }
    }
}
