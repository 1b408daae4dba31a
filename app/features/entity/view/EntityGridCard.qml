pragma ComponentBehavior: Bound
import QtQuick
import Zavro.Entity

// One tile of the team page's grid, chosen by its kind: the add-session card, the shared-with-me
// card, the my-scenes card, a collection or a session. Each kind is a Repeater of one: Qt 6.4's
// Loader refuses components of a bound file.
Item {
    id: root

    // The item's row of the group's rows model; a kind leaves the fields it lacks unset.
    required property string key
    required property int kind
    required property var count
    required property var title
    required property var dynamic
    required property var released
    required property var location
    required property var card
    /// The page: `open(location)`, `openActions(id)`, `openTransfer(id)`, `addSession()`.
    required property var page

    Repeater {
        model: root.kind === EntityKind.AddSession ? 1 : 0
        GridActionTile {
            objectName: "entity.grid.add_session_card"
            width: root.width
            height: root.height
            codePoint: 0xF0419 // plus-circle-outline
            iconSize: 50
            // A long press only plays the press.
            longPressEnabled: true
            onTapped: root.page.addSession()
        }
    }
    Repeater {
        model: root.kind === EntityKind.Inbox ? 1 : 0
        GridActionTile {
            objectName: "entity.grid.inbox_card"
            width: root.width
            height: root.height
            codePoint: 0xF02FB // inbox-arrow-down
            iconSize: 50
            title: qsTr("Shared with me")
            subtitle: root.count === 0 ? qsTr("no videos")
                    : root.count === 1 ? qsTr("1 video")
                    : qsTr("%1 videos").arg(root.count)
            onTapped: root.page.open(root.page.controller.inboxLocation)
        }
    }
    Repeater {
        model: root.kind === EntityKind.MyScenes ? 1 : 0
        GridActionTile {
            objectName: "entity.grid.my_scenes_card"
            width: root.width
            height: root.height
            codePoint: 0xF04D2 // star-outline
            title: qsTr("My scenes")
            onTapped: root.page.open(root.page.controller.myScenesLocation)
        }
    }
    Repeater {
        model: root.kind === EntityKind.Collection ? 1 : 0
        CollectionCard {
            objectName: "entity.grid.collection_card." + root.key
            width: root.width
            height: root.height
            title: root.title
            dynamic: root.dynamic
            released: root.released
            onTapped: root.page.open(root.location)
        }
    }
    Repeater {
        model: root.kind === EntityKind.Session ? 1 : 0
        SessionCard {
            width: root.width
            height: root.height
            card: root.card
            onOpenRequested: location => root.page.open(location)
            onActionsRequested: root.page.openActions(root.card.sessionId)
            onTransferStatusRequested: root.page.openTransfer(root.card.sessionId)
        }
    }
}
