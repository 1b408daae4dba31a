import QtQuick
import QtQuick.Controls
import Zavro.Shared

// One item of a scene card's overflow menu: an icon, the title and, when given, a line below
// it, all in the row's colour, or in the disabled colour while the item cannot be chosen. A
// hidden item takes no room.
MenuItem {
    id: root

    property int glyph: 0
    property color rowColor: root.Theme.current.onSurface
    property string subtitle: ""
    readonly property color shownColor: root.enabled
                                        ? root.rowColor
                                        : Qt.rgba(root.Theme.current.onSurface.r, root.Theme.current.onSurface.g,
                                                  root.Theme.current.onSurface.b, 0.38)

    height: visible ? 48 : 0
    leftPadding: 14
    rightPadding: 18

    contentItem: Item {
        implicitWidth: row.implicitWidth
        implicitHeight: row.implicitHeight
        Row {
            id: row
            anchors.verticalCenter: parent.verticalCenter
            spacing: 14
            MdiIcon {
                anchors.verticalCenter: parent.verticalCenter
                codePoint: root.glyph
                size: 20
                color: root.shownColor
            }
            Column {
                anchors.verticalCenter: parent.verticalCenter
                AppLabel {
                    text: root.text
                    color: root.shownColor
                    font.pixelSize: 14
                }
                AppLabel {
                    visible: root.subtitle.length > 0
                    text: root.subtitle
                    color: root.shownColor
                    font.pixelSize: 11
                }
            }
        }
    }
    background: Rectangle {
        implicitWidth: 220
        color: root.highlighted ? root.Theme.current.surfaceVariant : "transparent"
    }
}
