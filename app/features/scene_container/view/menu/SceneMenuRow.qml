import QtQuick
import QtQuick.Controls
import Zavro

// Not Bound: the inline components below are loaded by a Loader inside a list delegate, which
// Qt 6.4 refuses for bound components ("outside its creation context").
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
    signal discardRequested(string id)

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
        SceneMenuSceneCard {
            menu: root.menu
            theme: root.theme
            row: root.row
            rowId: root.rowId
            editing: root.editing
            highlight: root.highlight
            onDeleteRequested: id => root.deleteRequested(id)
            onDiscardRequested: id => root.discardRequested(id)
        }
    }

    Component {
        id: actionCard
        SceneMenuActionCard {
            menu: root.menu
            theme: root.theme
            row: root.row
            rowId: root.rowId
            editing: root.editing
            highlight: root.highlight
            onDeleteRequested: id => root.deleteRequested(id)
        }
    }
}
