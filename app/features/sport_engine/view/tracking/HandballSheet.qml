import QtQuick
import QtQuick.Controls
import Zavro.Shared

// The cockpit's dark sheet from the window's bottom edge, which its pickers fill.
Popup {
    id: root

    /// The sheet's share of the window's height at most.
    property real maximumShare: 0.92

    parent: Overlay.overlay
    readonly property Item window: root.parent

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: root.window ? Math.round((root.window.width - width) / 2) : 0
    y: root.window ? root.window.height - height : 0
    width: root.window ? Math.min(root.window.width, 720) : 720
    height: root.window ? Math.min(implicitHeight, root.window.height * root.maximumShare)
                        : implicitHeight
    padding: 16

    Overlay.modal: Rectangle {
        // Qt 6.4's linter does not see the popup's id from its modal overlay's component.
        color: Qt.rgba(root.Theme.current.cockpitShade.r, root.Theme.current.cockpitShade.g, root.Theme.current.cockpitShade.b, 0.55) // qmllint disable unqualified
    }
    background: Rectangle {
        radius: 16
        color: root.Theme.current.cockpitCard
        border.color: Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.12)
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 16
            color: root.Theme.current.cockpitCard
        }
    }
}
