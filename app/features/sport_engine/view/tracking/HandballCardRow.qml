pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Layouts
import Zavro.SportEngine

// One team's cards across the grid's columns; a column without that team's slot holds an
// empty card.
RowLayout {
    id: root

    required property HandballCockpitModel cockpit
    /// The opponent's cards rather than the own team's.
    required property bool away

    signal actionsRequested(var player)
    signal analysisRequested(var player)

    spacing: 6

    Repeater {
        model: root.cockpit.columns
        delegate: HandballPlayerCard {
            id: card
            required property var home
            required property var away
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            opponent: root.away
            player: root.away ? card.away : card.home
            onActionsRequested: function (player) {
                root.actionsRequested(player);
            }
            onAnalysisRequested: function (player) {
                root.analysisRequested(player);
            }
        }
    }
}
