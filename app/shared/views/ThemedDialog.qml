import QtQuick
import QtQuick.Controls
import Zavro

// A modal dialog in the App's colours: its title, its content and its buttons follow the theme,
// and the page behind it dims. 460 wide (less in a narrow window), centred on the window.
Dialog {
    id: root


    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(460, parent ? parent.width - 48 : 460)
    padding: 24
    topPadding: 12
    modal: true
    palette.window: root.Theme.current.surface
    palette.windowText: root.Theme.current.onSurface
    palette.text: root.Theme.current.onSurface
    palette.base: root.Theme.current.surfaceVariant
    palette.button: root.Theme.current.surface
    palette.buttonText: root.Theme.current.primary
    palette.highlight: root.Theme.current.primary
    palette.highlightedText: "white"

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
    }
    background: Rectangle {
        radius: 16
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
    }
    header: Label {
        text: root.title
        visible: text.length > 0
        color: root.Theme.current.onSurface
        font.pixelSize: 18
        font.weight: Font.DemiBold
        wrapMode: Text.WordWrap
        padding: 24
        bottomPadding: 0
    }
}
