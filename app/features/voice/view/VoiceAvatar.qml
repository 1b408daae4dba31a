import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A member's round avatar: initials on one of five colours picked by the member's peer id, with a
// green ring while the member speaks.
Rectangle {
    id: root

    property string initials: "?"
    property int colorIndex: 0
    property bool speaking: false
    property real size: 46

    width: root.size
    height: root.size
    radius: root.size / 2
    color: root.Theme.current.avatarColor(root.colorIndex)
    border.width: root.speaking ? 2.5 : 2
    border.color: root.speaking ? root.Theme.current.successOutline : root.Theme.current.surfaceVariant

    AppLabel {
        anchors.centerIn: parent
        text: root.initials
        color: "white"
        font.weight: Font.Bold
        font.pixelSize: Math.max(1, root.size * 0.36)
    }
}
