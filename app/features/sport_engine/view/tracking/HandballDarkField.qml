import QtQuick
import QtQuick.Controls

// A text entry on the cockpit's dark sheets: light text on a dark, outlined face.
TextField {
    id: root

    color: "white"
    placeholderTextColor: Qt.rgba(1, 1, 1, 0.55)
    selectionColor: Qt.rgba(1, 1, 1, 0.3)
    selectedTextColor: "white"
    font.pixelSize: 15
    leftPadding: 10
    rightPadding: 10
    implicitHeight: 42
    background: Rectangle {
        radius: 8
        color: Qt.rgba(0, 0, 0, 0.35)
        border.width: root.activeFocus ? 1.5 : 1
        border.color: root.activeFocus ? Qt.rgba(1, 1, 1, 0.7) : Qt.rgba(1, 1, 1, 0.3)
    }
}
