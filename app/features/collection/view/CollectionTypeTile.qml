import QtQuick
import QtQuick.Controls
import Zavro.Shared

// One choice of a collection's type: a radio mark, the type's name and a line on what it does.
RadioButton {
    id: root

    property string subtitle

    padding: 8
    indicator: Rectangle {
        x: root.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        width: 20
        height: 20
        radius: 10
        color: "transparent"
        border.width: 2
        border.color: root.checked ? root.Theme.current.primary : root.Theme.current.onSurfaceVariant
        Rectangle {
            anchors.centerIn: parent
            width: 10
            height: 10
            radius: 5
            color: root.Theme.current.primary
            visible: root.checked
        }
    }
    contentItem: Column {
        leftPadding: root.indicator.width + 12
        spacing: 2
        AppLabel {
            text: root.text
            font.pixelSize: 15
            color: root.Theme.current.onSurface
        }
        AppLabel {
            text: root.subtitle
            font.pixelSize: 13
            color: root.Theme.current.onSurfaceVariant
        }
    }
    background: Rectangle {
        radius: 8
        color: root.hovered ? root.Theme.current.surfaceVariant : "transparent"
    }
}
