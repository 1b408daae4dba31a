import QtQuick
import Zavro.VideoPlayer

// The play time at the bottom left of the seek bar: "12:05 / 90:00", or two lines when compact.
Item {
    id: root

    required property PlayerControlModel model

    implicitWidth: root.model.compact ? lines.implicitWidth : line.implicitWidth
    implicitHeight: 40

    Row {
        id: line
        visible: !root.model.compact
        anchors.verticalCenter: parent.verticalCenter
        Text {
            anchors.baseline: total.baseline
            text: root.model.positionText
            color: "white"
            font.pixelSize: 20
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.6)
        }
        Text {
            id: total
            anchors.verticalCenter: parent.verticalCenter
            text: " / " + root.model.durationText
            color: "#cccccc"
            font.pixelSize: 16
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.6)
        }
    }
    Column {
        id: lines
        visible: root.model.compact
        anchors.verticalCenter: parent.verticalCenter
        Text {
            text: root.model.positionText
            color: "white"
            font.pixelSize: 16
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.6)
        }
        Text {
            text: root.model.durationText
            color: "#cccccc"
            font.pixelSize: 12
            style: Text.Raised
            styleColor: Qt.rgba(0, 0, 0, 0.6)
        }
    }
}
