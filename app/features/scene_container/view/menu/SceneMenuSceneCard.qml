pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// A scene's card in the scene menu: its name, time and tags, a hint while the server refuses
// this device's changes of it, and on the selected card the replay, favourite and overflow
// actions. A tap on the card selects the scene.
EventCardScaffold {
    id: root

    required property SceneMenuController menu
    required property sceneMenuRow row
    required property string rowId

    signal deleteRequested(string id)
    signal discardRequested(string id)
    signal addToCollectionRequested(string id)

    objectName: "session.scenes.card." + root.rowId
    selected: root.row.selected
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
        AppLabel {
            visible: root.row.name.length > 0
            width: parent.width
            text: root.row.name
            elide: Text.ElideRight
            maximumLineCount: 1
            font.pixelSize: 14
            font.weight: Font.Medium
            color: root.Theme.current.onSurface
        }
        AppLabel {
            width: parent.width
            text: root.row.timeText
            elide: Text.ElideRight
            font.pixelSize: root.row.name.length > 0 ? 12 : 14
            color: root.row.name.length > 0 ? root.Theme.current.onSurfaceVariant
                                            : root.Theme.current.onSurface
        }
        Flow {
            visible: root.row.tags.length > 0
            width: parent.width
            spacing: 3
            Repeater {
                model: root.row.tags
                delegate: TagLabel {
                    id: tag
                    required property sceneMenuTagChip modelData
                    name: tag.modelData.name
                    tagColor: tag.modelData.color
                    dark: tag.modelData.dark
                }
            }
        }
        Row {
            objectName: "session.scenes.scene_sync_rejected_hint." + root.rowId
            visible: root.row.rejected
            width: parent.width
            topPadding: 3
            spacing: 4
            MdiIcon {
                anchors.verticalCenter: parent.verticalCenter
                codePoint: 0xF0164
                size: 14
                color: root.Theme.current.error
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                width: parent.width - 18
                wrapMode: Text.WordWrap
                text: qsTr("No permission to tag – scene was not transferred")
                font.pixelSize: 11
                color: root.Theme.current.error
            }
        }
    }

    // Only the selected card shows its actions, so only it makes them: an overflow menu on every
    // card made each scroll through a long match build a menu per row.
    actions: Repeater {
        model: root.selected ? 1 : 0
        delegate: Row {
            spacing: 2

            MenuIconButton {
                objectName: "session.scenes.scene_replay_button." + root.rowId
                icon: 0xF0459
                usable: !root.editing
                tooltip: root.editing ? qsTr("Not available while editing") : qsTr("Replay")
                onActivated: root.menu.replay(root.rowId)
            }
            MenuIconButton {
                objectName: "session.scenes.scene_favorite_button." + root.rowId
                icon: root.row.favorite ? 0xF04CE : 0xF04D2
                active: root.row.favorite
                usable: !root.editing
                tooltip: root.editing ? qsTr("Not available while editing") : qsTr("Favorite")
                onActivated: root.menu.toggleFavorite(root.rowId)
            }
            Item {
                width: Math.max(0, root.width - 22 - 16 - 3 * 30 - 6)
                height: 30
            }
            MenuIconButton {
                id: more
                objectName: "session.scenes.scene_more_button." + root.rowId
                visible: root.row.hasMore
                icon: 0xF01D9
                tooltip: qsTr("More actions")
                onActivated: overflow.open()

                Menu {
                    id: overflow
                    y: more.height
                    background: Rectangle {
                        implicitWidth: 240
                        radius: 8
                        color: root.Theme.current.surface
                        border.color: root.Theme.current.divider
                    }
                    SceneOverflowItem {
                        objectName: "session.scenes.scene_share_button"
                        visible: root.row.shareShown
                        enabled: root.row.mayShare
                        glyph: 0xF0497 // share-variant
                        text: qsTr("Share scene")
                        onTriggered: root.menu.share(root.rowId)
                    }
                    SceneOverflowItem {
                        objectName: "collection.scene_add_to_collection_button"
                        visible: root.row.mayCollect
                        glyph: 0xF0412 // playlist-plus
                        text: qsTr("Add to collection")
                        onTriggered: root.addToCollectionRequested(root.rowId)
                    }
                    SceneOverflowItem {
                        objectName: "session.scenes.scene_edit_button"
                        visible: root.row.mayEdit
                        glyph: 0xF03EB // pencil
                        text: qsTr("Edit")
                        rowColor: root.editing ? root.Theme.current.primary : root.Theme.current.onSurface
                        onTriggered: root.menu.editScene(root.rowId)
                    }
                    SceneOverflowItem {
                        objectName: "session.scenes.scene_delete_button"
                        visible: root.row.mayEdit
                        enabled: !root.editing
                        glyph: 0xF09E7 // delete-outline
                        text: qsTr("Delete")
                        subtitle: root.editing ? qsTr("Not available while editing") : ""
                        rowColor: root.editing ? Qt.rgba(root.Theme.current.onSurface.r, root.Theme.current.onSurface.g,
                                                         root.Theme.current.onSurface.b, 0.38)
                                               : root.Theme.current.error
                        onTriggered: root.deleteRequested(root.rowId)
                    }
                    SceneOverflowItem {
                        objectName: "session.scenes.scene_discard_rejected_button"
                        visible: root.row.mayDiscard
                        glyph: 0xF0164 // cloud-off-outline
                        text: qsTr("Discard untransferred scene")
                        rowColor: root.Theme.current.error
                        onTriggered: root.discardRequested(root.rowId)
                    }
                }
            }
        }
    }
}
