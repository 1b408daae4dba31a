import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// One row of the athlete picker: a player, or "No player" with its sign in front.
ItemDelegate {
    id: root

    property bool current: false
    /// An icon-font code point: after the text, or in front of it when `leading`; 0 shows none.
    property int glyph: 0
    property bool leading: false

    implicitHeight: 48
    leftPadding: 12
    rightPadding: 12
    highlighted: root.current
    background: Rectangle {
        radius: 10
        color: root.current ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                                      root.Theme.current.primary.b, 0.14)
                            : root.hovered ? root.Theme.current.surfaceVariant : "transparent"
    }
    contentItem: RowLayout {
        spacing: 12
        MdiIcon {
            visible: root.leading && root.glyph > 0
            codePoint: root.glyph
            size: 22
            color: root.Theme.current.onSurfaceVariant
        }
        AppLabel {
            Layout.fillWidth: true
            text: root.text
            elide: Text.ElideRight
            font.pixelSize: 15
            font.bold: root.current
            color: root.Theme.current.onSurface
        }
        MdiIcon {
            visible: !root.leading && root.glyph > 0
            codePoint: root.glyph
            size: 22
            color: root.Theme.current.primary
        }
    }
}
