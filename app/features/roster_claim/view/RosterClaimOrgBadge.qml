import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A pill with a shield and the club's name on one line.
Rectangle {
    id: root

    required property string name
    property real maxWidth: 10000

    visible: root.name.length > 0
    implicitWidth: Math.min(row.implicitWidth + 24, root.maxWidth)
    implicitHeight: 30
    radius: 15
    color: Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b, 0.12)

    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        MdiIcon {
            anchors.verticalCenter: parent.verticalCenter
            codePoint: 0xF0498 // shield
            size: 16
            color: root.Theme.current.primary
        }
        AppLabel {
            anchors.verticalCenter: parent.verticalCenter
            width: Math.min(implicitWidth, root.maxWidth - 46)
            elide: Text.ElideRight
            text: root.name
            color: root.Theme.current.primary
            font.pixelSize: 13
            font.weight: Font.DemiBold
        }
    }
}
