import QtQuick
import Zavro.Shared

// A thin rule between groups of app menu entries, indented on both sides.
Item {
    id: root


    implicitHeight: 9

    Rectangle {
        anchors.verticalCenter: parent.verticalCenter
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        height: 1
        color: root.Theme.current.divider
    }
}
