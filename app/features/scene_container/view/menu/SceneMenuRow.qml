pragma ComponentBehavior: Bound
import QtQuick
import Zavro.Workspace

// One item of the scene menu's list: the current-time strip, a scene card or a session action
// card. A tap on a card selects its event; its height goes to the menu for the scroll targets.
// The kind is a Repeater of one rather than a Loader, whose inline components Qt 6.4 refuses
// inside a bound delegate ("outside its creation context").
Item {
    id: root

    required property SceneMenuController menu
    required property sceneMenuRow row
    required property string rowId
    required property real highlight
    readonly property bool editing: root.menu.editing
    readonly property int kind: root.row.kind

    signal deleteRequested(string id)
    signal discardRequested(string id)
    signal addToCollectionRequested(string id)

    width: ListView.view ? ListView.view.width : 300
    height: content.implicitHeight
    onHeightChanged: root.menu.reportHeight(root.rowId, root.height)
    // A row the list reuses for another item may keep its height: the menu learns it all the same.
    onRowIdChanged: root.menu.reportHeight(root.rowId, root.height)

    Column {
        id: content
        width: parent.width

        Repeater {
            model: root.kind === SceneMenuRowKind.CurrentTime ? 1 : 0
            CurrentTimeCard {
                width: content.width
            }
        }
        Repeater {
            model: root.kind === SceneMenuRowKind.Scene ? 1 : 0
            SceneMenuSceneCard {
                width: content.width
                menu: root.menu
                row: root.row
                rowId: root.rowId
                editing: root.editing
                highlight: root.highlight
                onDeleteRequested: id => root.deleteRequested(id)
                onDiscardRequested: id => root.discardRequested(id)
                onAddToCollectionRequested: id => root.addToCollectionRequested(id)
            }
        }
        Repeater {
            model: root.kind === SceneMenuRowKind.Action ? 1 : 0
            SceneMenuActionCard {
                width: content.width
                menu: root.menu
                row: root.row
                rowId: root.rowId
                editing: root.editing
                highlight: root.highlight
                onDeleteRequested: id => root.deleteRequested(id)
            }
        }
    }
}
