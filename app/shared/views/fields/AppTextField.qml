import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A one-line text entry in the App's colours, readable on both themes.
TextField {
    id: root


    color: root.Theme.current.onSurface
    placeholderTextColor: root.Theme.current.onSurfaceVariant
    selectionColor: root.Theme.current.primary
    selectedTextColor: "white"
    leftPadding: 12
    rightPadding: 12
    implicitHeight: 42
    font.pixelSize: 15
    background: Rectangle {
        radius: 8
        color: root.Theme.current.dark ? root.Theme.current.surfaceVariant : root.Theme.current.surface
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? root.Theme.current.primary : root.Theme.current.outline
    }
}
