import QtQuick
import QtQuick.Controls
import Zavro

// A modal dialog in the App's colours: its title, its content and its buttons follow the theme,
// and the page behind it dims. 460 wide (less in a narrow window), centred on the window.
Dialog {
    id: root

    required property AppTheme theme

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(460, parent ? parent.width - 48 : 460)
    padding: 24
    topPadding: 12
    modal: true
    palette.window: root.theme.surface
    palette.windowText: root.theme.onSurface
    palette.text: root.theme.onSurface
    palette.base: root.theme.surfaceVariant
    palette.button: root.theme.surface
    palette.buttonText: root.theme.primary
    palette.highlight: root.theme.primary
    palette.highlightedText: "white"

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.theme.scrim.r, root.theme.scrim.g, root.theme.scrim.b, 0.5)
    }
    background: Rectangle {
        radius: 16
        color: root.theme.surface
        border.color: root.theme.outline
    }
    header: Label {
        text: root.title
        visible: text.length > 0
        color: root.theme.onSurface
        font.pixelSize: 18
        font.weight: Font.DemiBold
        wrapMode: Text.WordWrap
        padding: 24
        bottomPadding: 0
    }
}
