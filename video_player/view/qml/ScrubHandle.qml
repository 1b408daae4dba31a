import QtQuick

// The scrub handle: the play state between two dimmed chevrons on a translucent rounded box.
Rectangle {
    id: root

    property bool playing: false

    width: 76
    height: 36
    radius: 18
    color: Qt.rgba(0, 0, 0, 0.38)
    border.color: Qt.rgba(1, 1, 1, 0.38)
    border.width: 1

    Row {
        anchors.centerIn: parent
        spacing: 6
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 14; height: 14
            sourceSize.width: 28
            sourceSize.height: 28
            cache: false
            source: "icons/chevron_left.svg"
            opacity: 0.54
        }
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 22; height: 22
            sourceSize.width: 44
            sourceSize.height: 44
            cache: false
            source: root.playing ? "icons/pause.svg" : "icons/play.svg"
        }
        Image {
            anchors.verticalCenter: parent.verticalCenter
            width: 14; height: 14
            sourceSize.width: 28
            sourceSize.height: 28
            cache: false
            source: "icons/chevron_right.svg"
            opacity: 0.54
        }
    }
}
