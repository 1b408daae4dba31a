pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// One organisation or team of the scope picker: a check in front of the shown one, a dot behind
// one the remote has bindings for.
ItemDelegate {
    id: root

    /// Maps "scope", "name", "current", "bound".
    required property var row

    signal chosen(string scope)

    objectName: "box_input.scope." + root.row.scope
    background: Rectangle {
        radius: 8
        color: root.down || root.hovered || root.visualFocus ? root.Theme.current.surfaceVariant
                                                             : "transparent"
    }
    implicitHeight: 40
    onClicked: root.chosen(root.row.scope)

    contentItem: RowLayout {
        spacing: 8
        MdiIcon {
            codePoint: 0xF012C
            size: 18
            color: root.Theme.current.primary
            opacity: root.row.current ? 1 : 0
        }
        AppLabel {
            text: root.row.name
            color: root.Theme.current.onSurface
            elide: Text.ElideRight
        }
        Rectangle {
            visible: root.row.bound
            implicitWidth: 6
            implicitHeight: 6
            radius: 3
            color: root.Theme.current.primary
        }
        Item { Layout.fillWidth: true }
    }
}
