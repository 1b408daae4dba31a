import QtQuick
import Zavro.Shared
import Zavro.Tactics

// One figure as drawn on the board: a ball as a white football glyph, any other kind as a disc (a
// marker as a rounded square) in its fill with its number or label.
Item {
    id: root

    property int kind: TacticsKinds.Home
    property string text: ""
    property color fill: "#1565C0"
    property color textColor: "white"

    width: 60
    height: 60

    // The ball: a white football glyph of 44, centred, without a disc; a thin dark outline keeps
    // it readable on light pictures.
    MdiIcon {
        visible: root.kind === TacticsKinds.Ball
        anchors.centerIn: parent
        codePoint: 0xF04B8
        size: 44
        color: "white"
        style: Text.Outline
        styleColor: "#263238"
    }
    Rectangle {
        visible: root.kind !== TacticsKinds.Ball
        anchors.fill: parent
        radius: root.kind === TacticsKinds.Marker ? 8 : width / 2
        color: root.fill
        border.width: 2
        border.color: Qt.rgba(root.textColor.r, root.textColor.g, root.textColor.b, 0.7)

        AppLabel {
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
