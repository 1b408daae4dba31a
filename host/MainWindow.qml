import QtQuick
import QtQuick.Window
import Zavro

Window {
    id: root
    objectName: "host.main_window"
    width: 1280
    height: 800
    visible: true
    title: "Zavro"

    AppRoot {
        anchors.fill: parent
    }
}
