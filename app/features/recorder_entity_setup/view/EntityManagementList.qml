pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls

// One section's cards: a card that comes grows and fades in, one that goes shrinks and fades
// out, each over 280 ms. The list does not scroll by itself; the page does.
ListView {
    id: root

    required property bool shown

    signal toggled(string entityId)

    interactive: false
    implicitHeight: contentHeight
    spacing: 0

    delegate: Item {
        id: cell
        required property string rowId
        required property string title
        required property int origin
        required property string originLabel
        required property int index
        readonly property real fullHeight: card.implicitHeight + 8
        width: ListView.view ? ListView.view.width : 0
        height: fullHeight
        clip: true

        EntityManagementCard {
            id: card
            width: parent.width
            height: implicitHeight
            rowId: cell.rowId
            title: cell.title
            origin: cell.origin
            originLabel: cell.originLabel
            shown: root.shown
            onToggled: root.toggled(cell.rowId)
        }

        ListView.onAdd: SequentialAnimation {
            PropertyAction {
                target: cell
                properties: "height,opacity"
                value: 0
            }
            ParallelAnimation {
                NumberAnimation {
                    target: cell
                    property: "height"
                    to: cell.fullHeight
                    duration: 280
                    easing.type: Easing.InOutQuad
                }
                NumberAnimation {
                    target: cell
                    property: "opacity"
                    to: 1
                    duration: 280
                    easing.type: Easing.InOutQuad
                }
            }
        }
        ListView.onRemove: SequentialAnimation {
            PropertyAction {
                target: cell
                property: "ListView.delayRemove"
                value: true
            }
            ParallelAnimation {
                NumberAnimation {
                    target: cell
                    property: "height"
                    to: 0
                    duration: 280
                    easing.type: Easing.InOutQuad
                }
                NumberAnimation {
                    target: cell
                    property: "opacity"
                    to: 0
                    duration: 280
                    easing.type: Easing.InOutQuad
                }
            }
            PropertyAction {
                target: cell
                property: "ListView.delayRemove"
                value: false
            }
        }
    }
}
