pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro

// One option of a segmented choice: filled with the primary container colour while selected,
// with the neutral container colour otherwise; the selected option takes no tap.
AbstractButton {
    id: root

    required property AppTheme theme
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
        color: root.selected ? Qt.rgba(root.theme.primary.r, root.theme.primary.g,
                                       root.theme.primary.b, root.theme.dark ? 0.35 : 0.2)
                             : root.hovered ? Qt.darker(root.theme.surfaceVariant, root.theme.dark ? 0.85 : 1.06)
                                            : root.theme.surfaceVariant
        border.width: root.selected ? 1 : 0
        border.color: root.theme.primary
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
