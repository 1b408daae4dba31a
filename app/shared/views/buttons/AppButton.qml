import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A push button in the App's colours: `Filled` (the main action), `Tonal` (a tinted face),
// `Outlined` or `Text` (no face until hovered). While `busy` a small spinner stands in for its
// text. Space presses it while it has the keyboard's focus.
AbstractButton {
    id: root

    enum Variant { Filled, Tonal, Outlined, Text }

    property int variant: AppButton.Filled
    property bool busy: false
    /// An icon before the text; 0 shows none.
    property int codePoint: 0
    /// The face of a filled button (a destructive action takes the error colour).
    property color fillColor: root.Theme.current.primary
    property color textColor: root.filled ? "white" : (root.textual ? root.Theme.current.primary
                                                                   : root.Theme.current.onSurface)

    readonly property bool filled: root.variant === AppButton.Filled
    readonly property bool tonal: root.variant === AppButton.Tonal
    readonly property bool textual: root.variant === AppButton.Text

    implicitHeight: 44
    implicitWidth: Math.max(96, label.implicitWidth + (root.codePoint !== 0 ? 26 : 0) + 36)
    hoverEnabled: true
    opacity: root.enabled ? 1 : 0.45

    background: Rectangle {
        radius: root.height / 2
        color: root.filled ? (root.pressed ? Qt.darker(root.fillColor, 1.15) : root.fillColor)
             : root.tonal ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b,
                                    (root.Theme.current.dark ? 0.1 : 0) + (root.pressed ? 0.28 : (root.hovered ? 0.2 : 0.14)))
             : (root.pressed || (root.textual && root.hovered) ? root.Theme.current.surfaceVariant
                                                               : "transparent")
        // The focus ring shows where Tab has put the keyboard; a filled face rings in the text
        // colour of the page, which stands out against the face in both themes.
        border.width: root.visualFocus ? 2 : (root.filled || root.tonal || root.textual ? 0 : 1.5)
        border.color: root.visualFocus ? (root.filled ? root.Theme.current.onSurface
                                                      : root.Theme.current.primary)
                                       : root.Theme.current.outline
    }
    contentItem: Item {
        implicitWidth: label.implicitWidth + (root.codePoint !== 0 ? 26 : 0)
        implicitHeight: label.implicitHeight
        MdiIcon {
            visible: root.codePoint !== 0 && !root.busy
            anchors.verticalCenter: parent.verticalCenter
            x: label.x - 26
            codePoint: root.codePoint
            size: 18
            color: root.textColor
        }
        AppLabel {
            id: label
            anchors.centerIn: parent
            anchors.horizontalCenterOffset: root.codePoint !== 0 ? 13 : 0
            width: Math.min(implicitWidth, parent.width - (root.codePoint !== 0 ? 26 : 0))
            visible: !root.busy
            text: root.text
            elide: Text.ElideRight
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: root.textColor
        }
        BusyIndicator {
            anchors.centerIn: parent
            width: 24
            height: 24
            visible: root.busy
            running: root.busy
        }
    }
}
