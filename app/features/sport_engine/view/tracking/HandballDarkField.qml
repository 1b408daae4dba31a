import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A text entry on the cockpit's dark sheets: light text on a dark, outlined face.
TextField {
    id: root

    color: "white"
    placeholderTextColor: Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.55)
    selectionColor: Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.3)
    selectedTextColor: "white"
    font.pixelSize: 15
    leftPadding: 10
    rightPadding: 10
    implicitHeight: 42
    background: Rectangle {
        radius: 8
        color: Qt.rgba(root.Theme.current.cockpitShade.r, root.Theme.current.cockpitShade.g, root.Theme.current.cockpitShade.b, 0.35)
        border.width: root.activeFocus ? 1.5 : 1
        border.color: root.activeFocus ? Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.7) : Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.3)
    }
}
