pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A modal sheet standing on the window's bottom edge, with a drag handle, as high as its
// content; tapping outside or Escape closes it.
Popup {
    id: root


    parent: Overlay.overlay
    modal: true
    // Escape reaches only a popup that has the focus.
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    width: parent ? Math.min(600, parent.width) : 600
    height: parent ? Math.min(implicitHeight, parent.height - 24) : implicitHeight
    topPadding: 28
    bottomPadding: 16
    leftPadding: 8
    rightPadding: 8
    palette.windowText: root.Theme.current.onSurface
    palette.text: root.Theme.current.onSurface
    palette.base: root.Theme.current.surfaceVariant
    palette.button: root.Theme.current.surface
    palette.buttonText: root.Theme.current.primary
    palette.highlight: root.Theme.current.primary

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
    }
    background: Rectangle {
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
        radius: 20
        // Only the top corners are round: the sheet stands on the window's bottom edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: root.Theme.current.surface
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 10
            width: 36
            height: 4
            radius: 2
            color: root.Theme.current.outline
        }
    }
}
