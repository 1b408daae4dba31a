import QtQuick
import QtQuick.Controls
import Zavro.Shared

// The name field of a collection dialog, in the App's colours.
TextField {
    id: root


    implicitHeight: 42
    leftPadding: 12
    rightPadding: 12
    font.pixelSize: 15
    color: root.Theme.current.onSurface
    placeholderTextColor: root.Theme.current.onSurfaceVariant
    selectionColor: root.Theme.current.primary
    selectedTextColor: "white"
    placeholderText: qsTr("Name")
    Accessible.name: qsTr("Name")
    background: Rectangle {
        radius: 8
        color: root.Theme.current.surfaceVariant
        border.width: root.activeFocus ? 2 : 1
        border.color: root.activeFocus ? root.Theme.current.primary : root.Theme.current.outline
    }
}
