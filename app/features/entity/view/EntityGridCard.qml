import QtQuick
import Zavro.Entity

// One tile of the team page's grid, chosen by its kind: the add-session card, the shared-with-me
// card, the my-scenes card, a collection or a session. Each kind is a Repeater of one: Qt 6.4's
// Loader refuses components of a bound file.
Item {
    id: root

    /// The item's row of the group's rows model.
    required property var row
    readonly property var modelData: root.row
    /// The page: `open(location)`, `openActions(id)`, `openTransfer(id)`, `addSession()`.
    required property var page

    readonly property string kind: root.modelData.kind

    Repeater {
        model: root.kind === "add" ? 1 : 0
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
        model: root.kind === "inbox" ? 1 : 0
        GridActionTile {
            objectName: "entity.grid.inbox_card"
            width: root.width
            height: root.height
            codePoint: 0xF02FB // inbox-arrow-down
            iconSize: 50
            title: qsTr("Shared with me")
            subtitle: root.modelData.count === 0 ? qsTr("no videos")
                    : root.modelData.count === 1 ? qsTr("1 video")
                    : qsTr("%1 videos").arg(root.modelData.count)
            onTapped: root.page.open(root.page.controller.inboxLocation)
        }
    }
    Repeater {
        model: root.kind === "myScenes" ? 1 : 0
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
        model: root.kind === "collection" ? 1 : 0
        CollectionCard {
            objectName: "entity.grid.collection_card." + root.modelData.key
            width: root.width
            height: root.height
            title: root.modelData.title
            dynamic: root.modelData.dynamic
            released: root.modelData.released
            onTapped: root.page.open(root.modelData.location)
        }
    }
    Repeater {
        model: root.kind === "session" ? 1 : 0
        SessionCard {
            width: root.width
            height: root.height
            card: root.modelData.card
            onOpenRequested: location => root.page.open(location)
            onActionsRequested: root.page.openActions(root.modelData.card.sessionId)
            onTransferStatusRequested: root.page.openTransfer(root.modelData.card.sessionId)
        }
    }
}
