import QtQuick
import QtQuick.Controls
import Zavro

// The share sheet of one session over the whole window: its share content with the heading,
// scrolling when the window is low. Tapping outside or Escape closes it.
Popup {
    id: root

    required property SessionShareContentModel model
    required property bool dark

    readonly property AppTheme theme: AppTheme {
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
    palette.windowText: root.theme.onSurface
    palette.text: root.theme.onSurface
    palette.button: root.theme.surface
    palette.buttonText: root.theme.primary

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

    contentItem: Flickable {
        objectName: "sharing.session_share.sheet_body"
        contentHeight: content.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        SessionShareContent {
            id: content
            anchors.horizontalCenter: parent.horizontalCenter
            width: Math.min(480, parent.width)
            theme: root.theme
            model: root.model
            showTitle: true
        }
    }
}
