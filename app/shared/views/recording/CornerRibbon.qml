import QtQuick
import QtQuick.Controls

// A band with bold white text laid diagonally across a top corner of its parent; the parent
// clips it.
Item {
    id: root

    required property string text
    required property color color
    /// The top-right corner instead of the top-left one.
    property bool right: false

    anchors.top: parent ? parent.top : undefined
    anchors.left: !root.right && parent ? parent.left : undefined
    anchors.right: root.right && parent ? parent.right : undefined
    width: 76
    height: 76
    clip: true

    Rectangle {
        id: band
        width: 108
        height: 20
        // Centred on the corner's diagonal, 26 in from both edges.
        x: (root.right ? root.width - 26 : 26) - width / 2
        y: 26 - height / 2
        color: root.color
        rotation: root.right ? 45 : -45
        transformOrigin: Item.Center
        layer.enabled: true

        Label {
            anchors.centerIn: parent
            text: root.text
            color: "white"
            font.bold: true
            font.pixelSize: 11
            font.letterSpacing: 1
        }
    }
}
