import QtQuick
import QtQuick.Controls
import Zavro

// One item of the scene menu's list: the current-time strip, a scene card or a session action
// card. A tap on a card selects its event; its height goes to the menu for the scroll targets.
Item {
    id: root

    required property SceneMenuController menu
    required property AppTheme theme
    required property var row
    required property string rowId
    readonly property real highlight: root.menu.highlights[root.rowId] ?? 0
    readonly property bool editing: root.menu.editing

    signal deleteRequested(string id)

    width: ListView.view ? ListView.view.width : 300
    height: loader.item ? loader.item.implicitHeight : 0
    onHeightChanged: root.menu.reportHeight(root.rowId, root.height)

    Loader {
        id: loader
        width: parent.width
        sourceComponent: root.row.kind === "currentTime" ? currentTime
                       : (root.row.kind === "scene" ? sceneCard : actionCard)
    }

    Component {
        id: currentTime
        CurrentTimeCard { theme: root.theme }
    }

    Component {
        id: sceneCard
        EventCardScaffold {
            id: card
            objectName: "session.scenes.card." + root.rowId
            theme: root.theme
            selected: root.row.selected
            editing: root.editing
            highlight: root.highlight
            favorite: root.row.favorite
            eventIcon: 0xF00C3

            MouseArea {
                objectName: "session.scenes.select_event." + root.rowId
                width: parent.width
                height: details.height
                onClicked: root.menu.selectEvent(root.rowId)
            }
            Column {
                id: details
                width: parent.width
                spacing: 3
                Label {
                    visible: root.row.name.length > 0
                    width: parent.width
                    text: root.row.name
                    elide: Text.ElideRight
                    maximumLineCount: 1
                    font.pixelSize: 14
                    font.weight: Font.Medium
                    color: root.theme.onSurface
                }
                Label {
                    width: parent.width
                    text: root.row.timeText
                    elide: Text.ElideRight
                    font.pixelSize: root.row.name.length > 0 ? 12 : 14
                    color: root.row.name.length > 0 ? root.theme.onSurfaceVariant
                                                    : root.theme.onSurface
                }
                Flow {
                    visible: root.row.tags.length > 0
                    width: parent.width
                    spacing: 3
                    Repeater {
                        model: root.row.tags
                        delegate: TagLabel {
                            required property var modelData
                            name: modelData.name
                            tagColor: modelData.color
                            dark: modelData.dark
                        }
                    }
                }
            }

            actions: [
                MenuIconButton {
                    objectName: "session.scenes.scene_replay_button." + root.rowId
                    theme: root.theme
                    icon: 0xF0459
                    usable: !root.editing
                    tooltip: root.editing ? qsTr("Not available while editing") : qsTr("Replay")
                    onActivated: root.menu.replay(root.rowId)
                },
                MenuIconButton {
                    objectName: "session.scenes.scene_favorite_button." + root.rowId
                    theme: root.theme
                    icon: root.row.favorite ? 0xF04CE : 0xF04D2
                    active: root.row.favorite
                    usable: !root.editing
                    tooltip: root.editing ? qsTr("Not available while editing") : qsTr("Favorite")
                    onActivated: root.menu.toggleFavorite(root.rowId)
                },
                Item {
                    width: Math.max(0, card.width - 22 - 16 - 3 * 30 - 6)
                    height: 30
                },
                MenuIconButton {
                    id: more
                    objectName: "session.scenes.scene_more_button." + root.rowId
                    theme: root.theme
                    visible: root.row.hasMore
                    icon: 0xF01D9
                    tooltip: qsTr("More actions")
                    onActivated: overflow.open()

                    Menu {
                        id: overflow
                        y: more.height
                        MenuItem {
                            objectName: "session.scenes.scene_share_button"
                            visible: root.row.mayShare
                            height: visible ? 48 : 0
                            text: qsTr("Share scene")
                            onTriggered: root.menu.share(root.rowId)
                        }
                        MenuItem {
                            objectName: "session.scenes.scene_edit_button"
                            visible: root.row.mayEdit
                            height: visible ? 48 : 0
                            text: qsTr("Edit")
                            palette.windowText: root.editing ? root.theme.primary
                                                             : root.theme.onSurface
                            onTriggered: root.menu.editScene(root.rowId)
                        }
                        MenuItem {
                            objectName: "session.scenes.scene_delete_button"
                            visible: root.row.mayEdit
                            enabled: !root.editing
                            height: visible ? 48 : 0
                            text: root.editing ? qsTr("Delete") + " — " + qsTr("Not available while editing")
                                               : qsTr("Delete")
                            palette.windowText: root.theme.error
                            onTriggered: root.deleteRequested(root.rowId)
                        }
                    }
                }
            ]
        }
    }

    Component {
        id: actionCard
        EventCardScaffold {
            objectName: "session.scenes.action_card." + root.rowId
            theme: root.theme
            selected: root.row.selected
            editing: root.editing
            highlight: root.highlight
            eventIcon: 0xF0150
            background: root.row.periodStart ? root.theme.periodMarkerBackground
                                             : root.theme.eventCardBackground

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
                    Label {
                        width: parent.width
                        text: root.row.label
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        font.pixelSize: 14
                        color: root.theme.onSurface
                    }
                    Label {
                        visible: root.row.timeText.length > 0
                        text: root.row.timeText
                        font.pixelSize: 12
                        color: root.theme.onSurfaceVariant
                    }
                }
                MdiIcon {
                    id: badge
                    objectName: "session.scenes.session_action_imported_badge"
                    visible: root.row.imported
                    codePoint: 0xF0341
                    size: 16
                    color: root.theme.onSurfaceVariant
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
                    theme: root.theme
                    icon: 0xF0459
                    onActivated: root.menu.replay(root.rowId)
                },
                MenuIconButton {
                    objectName: "session.scenes.session_action_delete_button"
                    theme: root.theme
                    visible: root.row.mayDelete
                    icon: 0xF09E7
                    tint: root.theme.error
                    onActivated: root.deleteRequested(root.rowId)
                }
            ]
        }
    }
}
