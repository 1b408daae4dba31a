import QtQuick

// A person outline drawn from two shapes: the head and the shoulders.
Item {
    id: root

    property color color: "white"

    implicitWidth: 16
    implicitHeight: 16

    Rectangle {
        x: (root.width - width) / 2
        y: 1
        width: root.width * 0.42
        height: width
        radius: width / 2
        color: root.color
    }
    Item {
        anchors.bottom: parent.bottom
        width: root.width
        height: root.height * 0.42
        clip: true
        Rectangle {
            x: root.width * 0.1
            width: root.width * 0.8
            height: parent.height * 2
            radius: width / 2
            color: root.color
        }
    }
}
