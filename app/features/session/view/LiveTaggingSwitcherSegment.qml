import QtQuick
import QtQuick.Controls
import Zavro.Shared

// One segment of a surface switcher (live tagging's top bar, the scene creation dialog); the
// current one is filled and does not react.
AbstractButton {
    id: segment
    required property bool current
    required property bool labelled
    property string glyph
    hoverEnabled: true
    enabled: !segment.current
    height: 32
    width: segmentRow.implicitWidth + (segment.labelled ? 24 : 16)
    Accessible.name: segment.text
    background: Rectangle {
        radius: 16
        color: segment.current ? segment.Theme.current.primary
             : (segment.hovered ? Qt.rgba(segment.Theme.current.primary.r, segment.Theme.current.primary.g, segment.Theme.current.primary.b, 0.1) : "transparent")
        Behavior on color { ColorAnimation { duration: 150 } }
    }
    contentItem: Item {
        Row {
            id: segmentRow
            anchors.centerIn: parent
            spacing: 6
            LiveTaggingGlyph {
                anchors.verticalCenter: parent.verticalCenter
                width: 18
                height: 18
                kind: segment.glyph
                color: segment.current ? "white" : segment.Theme.current.onSurfaceVariant
            }
            AppLabel {
                objectName: segment.objectName + "_label"
                anchors.verticalCenter: parent.verticalCenter
                visible: segment.labelled
                text: segment.text
                font.pixelSize: 14
                font.bold: segment.current
                color: segment.current ? "white" : segment.Theme.current.onSurfaceVariant
            }
        }
    }
}
