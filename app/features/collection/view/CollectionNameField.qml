import QtQuick
import QtQuick.Controls
import Zavro

// The name field of a collection dialog, in the App's colours.
TextField {
    id: root

    required property AppTheme theme

    implicitHeight: 42
    leftPadding: 12
    rightPadding: 12
    font.pixelSize: 15
    color: root.theme.onSurface
    placeholderTextColor: root.theme.onSurfaceVariant
    selectionColor: root.theme.primary
    selectedTextColor: "white"
    placeholderText: qsTr("Name")
    Accessible.name: qsTr("Name")
    background: Rectangle {
        radius: 8
        color: root.theme.surfaceVariant
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? root.theme.primary : root.theme.outline
    }
}
