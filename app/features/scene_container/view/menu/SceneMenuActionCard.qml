pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// A session action's card in the scene menu: its label with the period number, the extra time
// it adds, its player, a badge when it was imported, and on the selected card replay, the
// player and delete.
EventCardScaffold {
    id: root

    required property SceneMenuController menu
    required property sceneMenuRow row
    required property string rowId

    signal deleteRequested(string id)

    objectName: "session.scenes.action_card." + root.rowId
    selected: root.row.selected
    eventIcon: 0xF0150
    background: root.row.periodStart ? root.Theme.current.periodMarkerBackground
                                     : root.Theme.current.eventCardBackground

    MouseArea {
        objectName: "session.scenes.select_event." + root.rowId
        width: parent.width
        height: actionDetails.height
        onClicked: root.menu.selectEvent(root.rowId)
    }
    Row {
        id: actionDetails
        width: parent.width
        spacing: 6
        Column {
            width: parent.width - (badge.visible ? badge.width + 6 : 0)
            AppLabel {
                width: parent.width
                text: root.row.label
                elide: Text.ElideRight
                maximumLineCount: 1
                font.pixelSize: 14
                color: root.Theme.current.onSurface
            }
            AppLabel {
                visible: root.row.timeText.length > 0
                text: root.row.timeText
                font.pixelSize: 12
                color: root.Theme.current.onSurfaceVariant
            }
        }
        MdiIcon {
            id: badge
            objectName: "session.scenes.session_action_imported_badge"
            visible: root.row.imported
            codePoint: 0xF0341
            size: 16
            color: root.Theme.current.onSurfaceVariant
            Accessible.name: qsTr("Imported — read-only")
            MouseArea {
                id: badgeArea
                anchors.fill: parent
                hoverEnabled: true
            }
            ToolTip.visible: badgeArea.containsMouse
            ToolTip.text: qsTr("Imported — read-only")
        }
    }

    actions: [
        MenuIconButton {
            objectName: "session.scenes.session_action_replay_button"
            icon: 0xF0459
            onActivated: root.menu.replay(root.rowId)
        },
        MenuIconButton {
            objectName: "session.scenes.session_action_athlete_button"
            visible: root.row.athleteButton
            // A person when the action has its player, else a person to add.
            icon: root.row.athleteAssigned ? 0xF0004 : 0xF0014
            tooltip: root.row.athleteTooltip
            onActivated: root.menu.assignAthlete(root.rowId)
        },
        MenuIconButton {
            objectName: "session.scenes.session_action_delete_button"
            visible: root.row.mayDelete
            icon: 0xF09E7
            tint: root.Theme.current.error
            onActivated: root.deleteRequested(root.rowId)
        }
    ]
}
