import QtQuick
import QtQuick.Controls
import Zavro.Shared

// The frame of a scene or session action card: the stripe at the left lights up while the
// playhead passes the event, the border and background show the selection, and the actions row
// appears only on the selected card.
Rectangle {
    id: root

    required property bool selected
    required property bool editing
    required property real highlight
    property bool favorite: false
    property int eventIcon: 0xF00C3
    property color background: root.Theme.current.eventCardBackground
    default property alias content: body.data
    property alias actions: actionRow.data

    implicitHeight: Math.max(44, column.implicitHeight)
    radius: 8
    color: root.selected ? root.Theme.current.selectedCardBackground : root.background
    border.width: root.selected ? 2 : 0
    border.color: root.editing ? root.Theme.current.primary : root.Theme.current.onSurfaceVariant
    clip: true

    Rectangle {
        id: stripe
        x: root.border.width
        y: root.border.width
        width: 22
        height: root.height - 2 * root.border.width
        radius: 6
        color: Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b,
                       root.highlight)
        MdiIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            y: 8
            size: 16
            codePoint: root.favorite ? 0xF04CE : (root.highlight >= 1 ? 0xF0150 : root.eventIcon)
            color: root.highlight > 0.5 ? "white" : root.Theme.current.onSurfaceVariant
        }
    }

    Column {
        id: column
        anchors.left: stripe.right
        anchors.right: parent.right
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        topPadding: 6
        bottomPadding: 6
        spacing: 4

        Item {
            id: body
            width: parent.width
            implicitHeight: childrenRect.height
            height: implicitHeight
        }
        Rectangle {
            visible: root.selected
            width: parent.width
            height: 2
            color: root.Theme.current.primary
            opacity: 0.35
        }
        Row {
            id: actionRow
            visible: root.selected
            width: parent.width
            spacing: 2
        }
    }
}
