import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A band with bold white text laid diagonally across a top corner of its parent; the parent
// clips it.
Item {
    id: root

    required property string text
    required property color color
    /// The top-right corner instead of the top-left one.
    property bool rightCorner: false

    anchors.top: parent ? parent.top : undefined
    anchors.left: !root.rightCorner && parent ? parent.left : undefined
    anchors.right: root.rightCorner && parent ? parent.right : undefined
    width: 96
    height: 96
    clip: true

    Rectangle {
        id: band
        width: 140
        height: 24
        // Centred on the corner's diagonal, 30 in from both edges.
        x: (root.rightCorner ? root.width - 30 : 30) - width / 2
        y: 30 - height / 2
        color: root.color
        rotation: root.rightCorner ? 45 : -45
        transformOrigin: Item.Center
        layer.enabled: true

        AppLabel {
            anchors.centerIn: parent
            text: root.text
            color: "white"
            font.bold: true
            font.pixelSize: 12
            font.letterSpacing: 1
        }
    }
}
