pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Sharing

// The form of the accept sheet: what is shared, the team, the target game and the link button.
ScrollView {
    id: root

    required property AcceptOpponentShareCubit cubit

    implicitHeight: form.implicitHeight
    contentWidth: availableWidth
    clip: true

    ColumnLayout {
        id: form
        width: Math.min(root.availableWidth, 520)
        spacing: 4

        Label {
            text: qsTr("Link game")
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: root.Theme.current.onSurface
        }
        AppLabel {
            Layout.fillWidth: true
            visible: text !== ""
            text: root.cubit ? root.cubit.summary : ""
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurfaceVariant
        }
        AppLabel {
            visible: text !== ""
            text: root.cubit ? root.cubit.storageEstimate : ""
            font.pixelSize: 12
            color: root.Theme.current.onSurfaceVariant
        }
        Rectangle {
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            height: 1
            color: root.Theme.current.divider
        }
        Label {
            text: qsTr("Your team")
            font.weight: Font.DemiBold
            color: root.Theme.current.onSurface
        }
        Repeater {
            model: root.cubit ? root.cubit.entities : null
            RadioButton {
                id: entityTile
                required property string rowId
                required property string name
                required property bool selected
                objectName: "sharing.accept.entity_tile." + entityTile.rowId
                Layout.fillWidth: true
                text: entityTile.name
                checked: entityTile.selected
                onClicked: root.cubit.selectEntity(entityTile.rowId)
                contentItem: AppLabel {
                    leftPadding: entityTile.indicator.width + entityTile.spacing
                    text: entityTile.text
                    font: entityTile.font
                    color: entityTile.palette.windowText
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
            }
        }
        Label {
            Layout.topMargin: 8
            visible: root.cubit && root.cubit.hasSelectedEntity
            text: qsTr("Target game")
            font.weight: Font.DemiBold
            color: root.Theme.current.onSurface
        }
        BusyIndicator {
            objectName: "sharing.accept.sessions_loading"
            Layout.alignment: Qt.AlignHCenter
            visible: root.cubit && root.cubit.hasSelectedEntity && root.cubit.loadingSessions
            running: visible
        }
        Repeater {
            model: root.cubit && root.cubit.hasSelectedEntity && !root.cubit.loadingSessions
                   ? root.cubit.sessions : null
            RowLayout {
                id: game
                required property string rowId
                required property string title
                required property bool suggested
                required property bool selected
                Layout.fillWidth: true
                RadioButton {
                    id: gameTile
                    objectName: "sharing.accept.session_tile." + game.rowId
                    Layout.fillWidth: true
                    text: game.title
                    checked: game.selected
                    onClicked: root.cubit.selectExistingSession(game.rowId)
                    contentItem: AppLabel {
                        leftPadding: gameTile.indicator.width + gameTile.spacing
                        text: gameTile.text
                        font: gameTile.font
                        color: gameTile.palette.windowText
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                }
                Label {
                    visible: game.suggested
                    text: qsTr("Suggested")
                    font.pixelSize: 12
                    font.weight: Font.DemiBold
                    color: root.Theme.current.primary
                }
            }
        }
        RadioButton {
            objectName: "sharing.accept.new_session_tile"
            Layout.fillWidth: true
            visible: root.cubit && root.cubit.hasSelectedEntity && !root.cubit.loadingSessions
            text: qsTr("Create a new game")
            checked: root.cubit && root.cubit.createNewSession
            onClicked: root.cubit.selectNewSession()
        }
        Switch {
            objectName: "sharing.accept.include_events_toggle"
            Layout.fillWidth: true
            visible: root.cubit && root.cubit.showsIncludeEvents
            text: qsTr("Take over events (after the match)")
            checked: root.cubit && root.cubit.includeEvents
            onToggled: root.cubit.setIncludeEvents(checked)
        }
        AppButton {
            objectName: "sharing.accept.confirm_button"
            Layout.fillWidth: true
            Layout.topMargin: 12
            Layout.bottomMargin: 8
            enabled: root.cubit !== null && root.cubit.canSubmit
            text: qsTr("Link")
            onClicked: root.cubit.submit()
        }
    }
}
