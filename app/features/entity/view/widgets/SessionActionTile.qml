import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// One row of the session actions sheet: an icon, a title and an optional subtitle.
ItemDelegate {
    id: root

    property int codePoint: 0
    property string title: ""
    property string subtitle: ""
    property color tint: root.Theme.current.onSurface

    Layout.fillWidth: true
    implicitHeight: root.subtitle.length > 0 ? 64 : 52
    leftPadding: 16
    rightPadding: 16
    opacity: root.enabled ? 1 : 0.5

    background: Rectangle {
        radius: 12
        color: root.pressed ? root.Theme.current.surfaceVariant
             : root.hovered ? Qt.rgba(root.Theme.current.onSurface.r, root.Theme.current.onSurface.g, root.Theme.current.onSurface.b, 0.05)
             : "transparent"
    }
    contentItem: RowLayout {
        spacing: 16
        MdiIcon {
            codePoint: root.codePoint
            size: 24
            color: root.tint
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppLabel {
                Layout.fillWidth: true
                text: root.title
                color: root.tint
                font.pixelSize: 15
                elide: Text.ElideRight
            }
            AppLabel {
                Layout.fillWidth: true
                visible: root.subtitle.length > 0
                text: root.subtitle
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
                elide: Text.ElideRight
            }
        }
    }
}
