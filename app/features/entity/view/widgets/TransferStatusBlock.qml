import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Entity

// One section's figure in the transfer status sheet: an icon, the label, an optional detail and
// a thin bar (a moving stripe while its value is unknown). An empty block shows `emptyText`.
ColumnLayout {
    id: root

    required property string title
    required property transferBlockFigure block
    property int emptyCodePoint: 0
    property string emptyText: ""

    readonly property bool empty: !root.block.shown

    function roleColor(role: int): color {
        switch (role) {
        case EntityKind.Primary: return root.Theme.current.primary;
        case EntityKind.Tertiary: return root.Theme.current.tertiary;
        case EntityKind.Error: return root.Theme.current.error;
        case EntityKind.Orange: return root.Theme.current.transferWaiting;
        case EntityKind.Strong: return root.Theme.current.dark ? "white" : "black";
        case EntityKind.OnSurfaceVariant: return root.Theme.current.onSurfaceVariant;
        default: return root.Theme.current.idleIndicator;
        }
    }

    spacing: 8

    AppLabel {
        Layout.fillWidth: true
        text: root.title
        color: root.Theme.current.onSurfaceVariant
        font.pixelSize: 14
        font.weight: Font.Medium
    }
    RowLayout {
        objectName: root.objectName + ".empty"
        Layout.fillWidth: true
        visible: root.empty
        spacing: 12
        MdiIcon {
            codePoint: root.emptyCodePoint
            size: 24
            color: root.Theme.current.onSurfaceVariant
        }
        AppLabel {
            Layout.fillWidth: true
            text: root.emptyText
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 14
            wrapMode: Text.WordWrap
        }
    }
    RowLayout {
        Layout.fillWidth: true
        visible: !root.empty
        spacing: 12
        MdiIcon {
            codePoint: root.empty ? 0 : root.block.icon
            size: 28
            color: root.empty ? "transparent" : root.roleColor(root.block.color)
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 4
            AppLabel {
                objectName: root.objectName + ".label"
                Layout.fillWidth: true
                text: root.empty ? "" : root.block.label
                color: root.Theme.current.onSurface
                font.pixelSize: 16
                wrapMode: Text.WordWrap
            }
            AppLabel {
                objectName: root.objectName + ".detail"
                Layout.fillWidth: true
                visible: !root.empty && root.block.detail.length > 0
                text: root.empty ? "" : root.block.detail
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
            }
            // A plain bar: Controls' ProgressBar leaks a texture under LeakSanitizer.
            Rectangle {
                id: track
                objectName: root.objectName + ".bar"
                readonly property real value: root.empty ? 0 : root.block.progress
                readonly property color tint: root.empty ? "transparent"
                    : root.block.barColor.valid ? root.block.barColor
                    : root.roleColor(root.block.color)
                Layout.fillWidth: true
                Layout.topMargin: 4
                height: 4
                radius: 2
                clip: true
                color: root.Theme.current.surfaceVariant
                Rectangle {
                    visible: track.value >= 0
                    width: track.width * Math.max(0, Math.min(1, track.value))
                    height: parent.height
                    radius: 2
                    color: track.tint
                }
                Rectangle {
                    id: stripe
                    visible: track.value < 0
                    width: track.width * 0.3
                    height: parent.height
                    radius: 2
                    color: track.tint
                    NumberAnimation on x {
                        running: stripe.visible && root.visible
                        from: -stripe.width
                        to: track.width
                        duration: 1200
                        loops: Animation.Infinite
                    }
                }
            }
        }
    }
}
