import QtQuick
import Zavro

// One figure as drawn on the board: a ball as a white ball glyph, any other kind as a disc (a
// marker as a rounded square) in its fill with its number or label.
Item {
    id: root

    property string kind: "home"
    property string text: ""
    property color fill: "#1565C0"
    property color textColor: "white"

    width: 60
    height: 60

    // The ball: a white ball of 44 with a dark seam, centred, without a disc.
    Rectangle {
        visible: root.kind === "ball"
        anchors.centerIn: parent
        width: 44
        height: 44
        radius: 22
        color: "white"
        border.width: 3
        border.color: "#263238"
        Rectangle {
            anchors.centerIn: parent
            width: 16
            height: 16
            radius: 4
            rotation: 45
            color: "#263238"
        }
    }
    Rectangle {
        visible: root.kind !== "ball"
        anchors.fill: parent
        radius: root.kind === "marker" ? 8 : width / 2
        color: root.fill
        border.width: 2
        border.color: Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.7)

        Text {
            anchors.fill: parent
            anchors.margins: 4
            text: root.text
            color: root.textColor
            font.pixelSize: 22
            font.weight: Font.Bold
            elide: Text.ElideNone
            clip: true
            maximumLineCount: 1
            horizontalAlignment: Text.AlignHCenter
            verticalAlignment: Text.AlignVCenter
        }
    }
}
