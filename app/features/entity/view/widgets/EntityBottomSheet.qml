import QtQuick
import QtQuick.Controls
import Zavro

// A modal sheet standing on the window's bottom edge, with a drag handle, as high as its
// content; tapping outside or Escape closes it.
Popup {
    id: root

    required property AppTheme theme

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
    palette.windowText: root.theme.onSurface
    palette.text: root.theme.onSurface
    palette.base: root.theme.surfaceVariant
    palette.button: root.theme.surface
    palette.buttonText: root.theme.primary
    palette.highlight: root.theme.primary

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.theme.scrim.r, root.theme.scrim.g, root.theme.scrim.b, 0.5)
    }
    background: Rectangle {
        color: root.theme.surface
        border.color: root.theme.outline
        radius: 20
        // Only the top corners are round: the sheet stands on the window's bottom edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: root.theme.surface
        }
        Rectangle {
            anchors.horizontalCenter: parent.horizontalCenter
            anchors.top: parent.top
            anchors.topMargin: 10
            width: 36
            height: 4
            radius: 2
            color: root.theme.outline
        }
    }
}
