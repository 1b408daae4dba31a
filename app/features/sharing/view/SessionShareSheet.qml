pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Sharing

// The share sheet of one session over the whole window: its share content with the heading,
// scrolling when the window is low. Tapping outside or Escape closes it.
Popup {
    id: root

    required property SessionShareContentModel model
    required property bool dark

    Theme.current: AppTheme {
        dark: root.dark
    }

    objectName: "sharing.session_share.sheet"
    parent: Overlay.overlay
    modal: true
    focus: true
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    width: parent ? Math.min(600, parent.width) : 600
    height: parent ? Math.min(content.implicitHeight + topPadding + bottomPadding,
                              parent.height - 24) : 600
    topPadding: 28
    bottomPadding: 16
    leftPadding: 20
    rightPadding: 20
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    palette.windowText: root.Theme.current.onSurface
    palette.text: root.Theme.current.onSurface
    palette.button: root.Theme.current.surface
    palette.buttonText: root.Theme.current.primary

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

    contentItem: Flickable {
        objectName: "sharing.session_share.sheet_body"
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        SessionShareContent {
            id: content
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(480, parent.width)
            model: root.model
            showTitle: true
        }
    }
}
