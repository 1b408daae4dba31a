pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared

// One option of a segmented choice: filled with the primary container colour while selected,
// with the neutral container colour otherwise; the selected option takes no tap.
AbstractButton {
    id: root

    required property bool selected
    property string tip
    default property alias glyph: holder.data

    implicitWidth: 48
    implicitHeight: 36
    hoverEnabled: true
    ToolTip.visible: hovered && root.tip.length > 0
    ToolTip.text: root.tip
    ToolTip.delay: 400

    background: Rectangle {
        radius: 8
        color: root.selected ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                                       root.Theme.current.primary.b, root.Theme.current.dark ? 0.35 : 0.2)
                             : root.hovered ? Qt.darker(root.Theme.current.surfaceVariant, root.Theme.current.dark ? 0.85 : 1.06)
                                            : root.Theme.current.surfaceVariant
        border.width: root.selected ? 1 : 0
        border.color: root.Theme.current.primary
        Behavior on color {
            ColorAnimation {
                duration: 200
            }
        }
    }
    contentItem: Item {
        id: holder
    }
}
