import QtQuick
import Zavro.VideoPlayer

// The bar between the seek bar's own buttons and the host's.
Item {
    objectName: VideoPlayerKeys.customControlSeparator
    implicitWidth: 8
    implicitHeight: 40
    Rectangle {
        anchors.centerIn: parent
        width: 2
        height: 28
        color: Qt.rgba(1, 1, 1, 0.54)
    }
}
