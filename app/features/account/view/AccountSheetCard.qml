pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared

// The frame of the account and password sheets: a modal card centred on the window over a
// dimmed page, 440 wide (less in a narrow window). A tap outside or Escape dismisses it.
Popup {
    id: root


    parent: Overlay.overlay
    x: parent ? Math.round((parent.width - width) / 2) : 0
    y: parent ? Math.round((parent.height - height) / 2) : 0
    width: Math.min(440, parent ? parent.width - 32 : 440)
    padding: 28
    topPadding: 24
    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
    }
    background: Rectangle {
        radius: 20
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
        border.width: 1
    }
}
