import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// One entry of an app menu: its icon glyph, its label (with an optional subtitle below), and
// while selected a tinted background and a check mark.
ItemDelegate {
    id: root

    required property string label
    property string subtitle: ""
    property bool selected: false
    /// A single character drawn as the entry's icon.
    property string glyph: ""

    readonly property color foreground: root.selected ? "white" : root.Theme.current.onSurface

    implicitHeight: root.subtitle === "" ? 40 : 52
    background: Rectangle {
        radius: 6
        color: root.selected ? root.Theme.current.primary : (root.hovered ? root.Theme.current.surfaceVariant : "transparent")
    }
    contentItem: RowLayout {
        spacing: 12

        AppLabel {
            Layout.preferredWidth: 20
            horizontalAlignment: Text.AlignHCenter
            text: root.glyph
            font.pixelSize: 16
            color: root.selected ? root.foreground : root.Theme.current.onSurfaceVariant
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1

            AppLabel {
                Layout.fillWidth: true
                text: root.label
                font.pixelSize: 14
                font.weight: Font.Medium
                color: root.foreground
                elide: Text.ElideRight
            }
            AppLabel {
                Layout.fillWidth: true
                visible: root.subtitle !== ""
                text: root.subtitle
                font.pixelSize: 12
                color: root.selected ? root.foreground : root.Theme.current.onSurfaceVariant
                elide: Text.ElideRight
            }
        }
        Label {
            visible: root.selected
            text: "✓"
            font.pixelSize: 14
            color: root.foreground
        }
    }
}
