import QtQuick
import QtQuick.Controls
import Zavro

// A one-line text entry in the App's colours, readable on both themes.
TextField {
    id: root

    required property AppTheme theme

    color: root.theme.onSurface
    placeholderTextColor: root.theme.onSurfaceVariant
    selectionColor: root.theme.primary
    selectedTextColor: "white"
    leftPadding: 12
    rightPadding: 12
    implicitHeight: 42
    font.pixelSize: 15
    background: Rectangle {
        radius: 8
        color: root.theme.dark ? root.theme.surfaceVariant : root.theme.surface
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? root.theme.primary : root.theme.outline
    }
}
