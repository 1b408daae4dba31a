import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A tag's name on its category's colour, at most 80 wide.
Rectangle {
    id: root

    required property string name
    required property color tagColor
    required property bool dark

    width: Math.min(80, label.implicitWidth + 10)
    height: label.implicitHeight + 4
    radius: 4
    color: root.tagColor
    border.width: 1
    border.color: root.dark ? root.Theme.current.darkTagRim : "transparent"

    AppLabel {
        id: label
        anchors.centerIn: parent
        width: parent.width - 10
        text: root.name
        elide: Text.ElideRight
        horizontalAlignment: Text.AlignHCenter
        font.pixelSize: 9
        font.weight: Font.Medium
        color: root.dark ? "white" : "black"
    }
}
