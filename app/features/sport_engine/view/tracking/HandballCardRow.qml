pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zavro.SportEngine

// One team's cards across the grid's columns; a column without that team's slot holds an
// empty card.
RowLayout {
    id: root

    required property HandballCockpitModel cockpit
    /// "home" (the own team) or "away".
    required property string side

    signal actionsRequested(var player)
    signal analysisRequested(var player)

    spacing: 6

    Repeater {
        model: root.cockpit.columns
        delegate: HandballPlayerCard {
            required property var modelData
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            opponent: root.side === "away"
            player: root.side === "away" ? modelData.away : modelData.home
            onActionsRequested: function (player) {
                root.actionsRequested(player);
            }
            onAnalysisRequested: function (player) {
                root.analysisRequested(player);
            }
        }
    }
}
