pragma ComponentBehavior: Bound
import QtQuick

// A small flag for a language code: the German tricolour, or a simplified Union Flag for
// English.
Item {
    id: root

    required property string code

    implicitWidth: 24
    implicitHeight: 16

    Rectangle {
        anchors.fill: parent
        radius: 2
        clip: true
        color: root.code === "de" ? "#000000" : "#012169"

        // German: black, red, gold.
        Column {
            visible: root.code === "de"
            anchors.fill: parent
            Rectangle {
                width: parent.width
                height: parent.height / 3
                color: "#000000"
            }
            Rectangle {
                width: parent.width
                height: parent.height / 3
                color: "#DD0000"
            }
            Rectangle {
                width: parent.width
                height: parent.height / 3
                color: "#FFCE00"
            }
        }

        // English: the blue field with the white and red saltires and crosses.
        Item {
            id: union
            visible: root.code !== "de"
            anchors.fill: parent
            readonly property real diagonal: Math.sqrt(width * width + height * height)
            readonly property real angle: Math.atan2(height, width) * 180 / Math.PI
            Repeater {
                model: 2
                Rectangle {
                    id: saltire
                    required property int index
                    anchors.centerIn: parent
                    width: union.diagonal
                    height: union.height * 0.2
                    color: "white"
                    rotation: saltire.index === 0 ? union.angle : -union.angle
                    Rectangle {
                        anchors.centerIn: parent
                        width: parent.width
                        height: parent.height * 0.4
                        color: "#C8102E"
                    }
                }
            }
            Rectangle {
                anchors.centerIn: parent
                width: parent.width
                height: parent.height * 0.33
                color: "white"
            }
            Rectangle {
                anchors.centerIn: parent
                width: parent.height * 0.33
                height: parent.height
                color: "white"
            }
            Rectangle {
                anchors.centerIn: parent
                width: parent.width
                height: parent.height * 0.2
                color: "#C8102E"
            }
            Rectangle {
                anchors.centerIn: parent
                width: parent.height * 0.2
                height: parent.height
                color: "#C8102E"
            }
        }
    }
    Rectangle {
        anchors.fill: parent
        radius: 2
        color: "transparent"
        border.width: 1
        border.color: Qt.rgba(0, 0, 0, 0.25)
    }
}
