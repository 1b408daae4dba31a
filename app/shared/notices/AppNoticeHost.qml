pragma ComponentBehavior: Bound
import QtQuick
import Zavro.Shared

// The routed page with the notice stack laid over it in the bottom end corner: the first notice
// that came up on top, the newest nearest the edge, clear of the reserved edges. In a
// right-to-left layout the end is the left edge, where the reservations measure it, and the
// cards read from right to left.
Item {
    id: root
    objectName: "app.notice_host"
    required property AppNoticeStackModel stack
    // The window's bottom safe area; a desktop window has none.
    property real bottomSafeArea: 0
    default property alias content: page.data

    // Qt 6.4's linter does not see that a list model is a QObject.
    Binding {
        target: root.stack // qmllint disable type
        property: "windowWidth"
        value: root.width
    }
    Binding {
        target: root.stack // qmllint disable type
        property: "bottomSafeArea"
        value: root.bottomSafeArea
    }

    Item {
        id: page
        anchors.fill: parent
    }

    Column {
        id: column
        objectName: "app.notice_host.stack"
        visible: root.stack.count > 0
        LayoutMirroring.enabled: root.stack.mirrored
        LayoutMirroring.childrenInherit: true
        spacing: 8
        width: root.stack.stackWidth
        anchors.right: parent.right
        anchors.rightMargin: root.stack.endMargin
        anchors.bottom: parent.bottom
        anchors.bottomMargin: root.stack.bottomOffset

        Repeater {
            model: root.stack
            AppNoticeCard {
                width: column.width
                stack: root.stack
            }
        }
    }
}
