pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.SportEngine

// Both teams' line-ups column by column: the headers, the own cards, the own bench, the
// opponent's cards, the opponent's bench, and the positions again; it scrolls when taller than
// its place.
Flickable {
    id: root

    required property HandballCockpitModel cockpit

    signal actionsRequested(var player)
    signal analysisRequested(var player)
    signal substitutionRequested(var cell)

    objectName: "sport_engine.handball_cockpit.player_grid"
    contentWidth: width
    contentHeight: rows.implicitHeight
    clip: true
    boundsBehavior: Flickable.StopAtBounds
    ScrollBar.vertical: ScrollBar {}

    ColumnLayout {
        id: rows
        width: root.width
        spacing: 6

        // Column headers.
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: root.cockpit.columns
                delegate: RowLayout {
                    id: header
                    required property string label
                    required property string header
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    spacing: 6
                    AppLabel {
                        text: header.label
                        font.pixelSize: 13
                        font.bold: true
                        color: "white"
                    }
                    Rectangle {
                        Layout.fillWidth: true
                        Layout.preferredHeight: 22
                        radius: 4
                        color: root.Theme.current.cockpitHome
                        AppLabel {
                            anchors.fill: parent
                            anchors.leftMargin: 6
                            anchors.rightMargin: 6
                            verticalAlignment: Text.AlignVCenter
                            text: header.header
                            elide: Text.ElideRight
                            font.pixelSize: 12
                            color: "white"
                        }
                    }
                }
            }
        }

        HandballCardRow {
            Layout.fillWidth: true
            cockpit: root.cockpit
            away: false
            onActionsRequested: function (player) {
                root.actionsRequested(player);
            }
            onAnalysisRequested: function (player) {
                root.analysisRequested(player);
            }
        }
        HandballBenchRow {
            Layout.fillWidth: true
            cells: root.cockpit.homeBench
            home: true
            onSubstitutionRequested: function (cell) {
                root.substitutionRequested(cell);
            }
        }
        HandballCardRow {
            Layout.fillWidth: true
            cockpit: root.cockpit
            away: true
            onActionsRequested: function (player) {
                root.actionsRequested(player);
            }
            onAnalysisRequested: function (player) {
                root.analysisRequested(player);
            }
        }
        HandballBenchRow {
            Layout.fillWidth: true
            cells: root.cockpit.awayBench
            home: false
            onSubstitutionRequested: function (cell) {
                root.substitutionRequested(cell);
            }
        }

        // The positions again, small and centred.
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Repeater {
                model: root.cockpit.columns
                delegate: AppLabel {
                    id: position
                    required property string label
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    horizontalAlignment: Text.AlignHCenter
                    text: position.label
                    font.pixelSize: 11
                    color: Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.6)
                }
            }
        }
    }
}
