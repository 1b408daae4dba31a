import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Box

// One button of the box page's rail: a side-bar toggle (shown selected while its bar is open)
// or an outlined admin action; its label is its tooltip.
RoundButton {
    id: root

    required property string glyph
    property string label
    property bool selected: false
    property bool outlined: false

    width: 40
    height: 40
    flat: true
    Accessible.name: root.label
    ToolTip.visible: root.hovered && root.label.length > 0
    ToolTip.text: root.label
    background: Rectangle {
        radius: 10
        color: root.selected ? root.Theme.current.primary
                             : (root.hovered ? root.Theme.current.surfaceVariant : "transparent")
        border.width: root.outlined ? 1 : 0
        border.color: root.Theme.current.outline
    }
    contentItem: BoxGlyph {
        kind: root.glyph
        color: root.selected ? "white" : root.Theme.current.onSurfaceVariant
    }
}
