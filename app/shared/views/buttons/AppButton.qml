import QtQuick
import QtQuick.Controls
import Zavro

// A push button in the App's colours: "filled" (the main action), "tonal" (a tinted face),
// "outlined" or "text" (no face until hovered). While `busy` a small spinner stands in for its
// text. An `iconCodePoint` puts that icon before the text.
AbstractButton {
    id: root

    required property AppTheme theme
    property string variant: "filled"
    property bool busy: false
    /// The face of a filled button (a destructive action takes the error colour).
    property color fillColor: root.theme.primary
    property color textColor: root.filled ? "white" : (root.textual ? root.theme.primary
                                                                   : root.theme.onSurface)
    /// A Material Design icon before the text; 0 shows none.
    property int iconCodePoint: 0

    readonly property bool filled: root.variant === "filled"
    readonly property bool tonal: root.variant === "tonal"
    readonly property bool textual: root.variant === "text"

    implicitHeight: 44
    implicitWidth: Math.max(96, face.implicitWidth + 36)
    hoverEnabled: true
    opacity: root.enabled ? 1 : 0.45

    background: Rectangle {
        radius: root.height / 2
        color: root.filled ? (root.pressed ? Qt.darker(root.fillColor, 1.15) : root.fillColor)
             : root.tonal ? Qt.rgba(root.theme.primary.r, root.theme.primary.g, root.theme.primary.b,
                                    (root.theme.dark ? 0.1 : 0) + (root.pressed ? 0.28 : (root.hovered ? 0.2 : 0.14)))
             : (root.pressed || (root.textual && root.hovered) ? root.theme.surfaceVariant
                                                               : "transparent")
        border.width: root.filled || root.tonal || root.textual ? 0 : 1.5
        border.color: root.theme.outline
    }
    contentItem: Item {
        id: faceHost
        implicitWidth: face.implicitWidth
        implicitHeight: face.implicitHeight
        Row {
            id: face
            anchors.centerIn: parent
            spacing: 8
            visible: !root.busy
            MdiIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.iconCodePoint !== 0
                codePoint: root.iconCodePoint
                size: 18
                color: root.textColor
            }
            Label {
                id: label
                anchors.verticalCenter: parent.verticalCenter
                width: Math.min(implicitWidth, faceHost.width - (root.iconCodePoint !== 0 ? 26 : 0))
                text: root.text
                elide: Text.ElideRight
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: root.textColor
            }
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
