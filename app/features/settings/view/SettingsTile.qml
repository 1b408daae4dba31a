pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// One row that leads somewhere: an icon, the title with an optional subtitle, and a chevron. It
// is always tappable.
ItemDelegate {
    id: root

    required property string title
    property string subtitle
    property int codePoint: 0
    property bool chevron: true

    Layout.fillWidth: true
    // The column decides the width; long subtitles wrap instead of widening the row.
    implicitWidth: 120
    leftPadding: 16
    rightPadding: 12
    topPadding: 12
    bottomPadding: 12
    hoverEnabled: true

    background: Rectangle {
        radius: 10
        color: root.down ? Qt.rgba(root.Theme.current.onSurface.r, root.Theme.current.onSurface.g,
                                   root.Theme.current.onSurface.b, 0.12)
                         : root.hovered ? Qt.rgba(root.Theme.current.onSurface.r, root.Theme.current.onSurface.g,
                                                  root.Theme.current.onSurface.b, 0.06)
                                        : "transparent"
    }
    contentItem: RowLayout {
        spacing: 16
        MdiIcon {
            visible: root.codePoint > 0
            codePoint: root.codePoint
            size: 24
            color: root.Theme.current.onSurfaceVariant
        }
        ColumnLayout {
            Layout.fillWidth: true
            // Grows from here to the room left beside the icon and the switch; the texts wrap.
            Layout.preferredWidth: 100
            spacing: 2
            AppLabel {
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: 16
                color: root.Theme.current.onSurface
                elide: Text.ElideRight
            }
            AppLabel {
                objectName: root.objectName.length > 0 ? root.objectName + ".subtitle" : ""
                Layout.fillWidth: true
                visible: root.subtitle.length > 0
                text: root.subtitle
                font.pixelSize: 13
                color: root.Theme.current.onSurfaceVariant
                wrapMode: Text.WordWrap
            }
        }
        MdiIcon {
            visible: root.chevron
            codePoint: 0xF0142
            size: 22
            color: root.Theme.current.onSurfaceVariant
        }
    }
}
