pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.SportEngine

// The live tracking console of a handball match: the event log and the clock with score and
// possession in the top band, both teams' line-ups and benches below. A player card records a
// shot, a technical error or a suspension; a jersey number opens the player's analysis; a bench
// cell fills that bench place.
Rectangle {
    id: root

    required property HandballCockpitModel cockpit

    objectName: "sport_engine.handball_cockpit"
    color: root.Theme.current.cockpitBackground
    radius: 12

    function showActions(player) {
        actionPicker.player = player;
        actionPicker.open();
    }
    function showAnalysis(player) {
        analysis.number = player.number;
        analysis.name = player.name;
        analysis.goals = player.goals;
        analysis.shots = player.shots;
        analysis.open();
    }
    function showSubstitution(cell) {
        substitution.slot = cell;
        substitution.open();
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 10
        spacing: 10

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 152
            Layout.maximumHeight: 152
            spacing: 8
            HandballEventLog {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 5
                cockpit: root.cockpit
            }
            HandballClockScorePanel {
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.preferredWidth: 2
                cockpit: root.cockpit
            }
        }

        HandballPlayerGrid {
            Layout.fillWidth: true
            Layout.fillHeight: true
            cockpit: root.cockpit
            onActionsRequested: function (player) {
                root.showActions(player);
            }
            onAnalysisRequested: function (player) {
                root.showAnalysis(player);
            }
            onSubstitutionRequested: function (cell) {
                root.showSubstitution(cell);
            }
        }
    }

    HandballActionPicker {
        id: actionPicker
        cockpit: root.cockpit
    }
    HandballSubstitutionSheet {
        id: substitution
        cockpit: root.cockpit
    }
    HandballPlayerAnalysisSheet {
        id: analysis
    }
}
