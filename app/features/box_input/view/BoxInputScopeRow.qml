pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// One organisation or team of the scope picker: a check in front of the shown one, a dot behind
// one the remote has bindings for.
ItemDelegate {
    id: root

    /// The scope text.
    required property string rowId
    required property string name
    required property bool current
    required property bool bound

    signal chosen(string scope)

    objectName: "box_input.scope." + root.rowId
    background: Rectangle {
        radius: 8
        color: root.down || root.hovered || root.visualFocus ? root.Theme.current.surfaceVariant
                                                             : "transparent"
    }
    implicitHeight: 40
    onClicked: root.chosen(root.rowId)

    contentItem: RowLayout {
        spacing: 8
        MdiIcon {
            codePoint: 0xF012C
            size: 18
            color: root.Theme.current.primary
            opacity: root.current ? 1 : 0
        }
        AppLabel {
            text: root.name
            color: root.Theme.current.onSurface
            elide: Text.ElideRight
        }
        Rectangle {
            visible: root.bound
            implicitWidth: 6
            implicitHeight: 6
            radius: 3
            color: root.Theme.current.primary
        }
        Item { Layout.fillWidth: true }
    }
}
