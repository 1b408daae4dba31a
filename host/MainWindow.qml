import QtQuick
import QtQuick.Window
import Zavro

Window {
    id: root
    objectName: "host.main_window"
    width: 1280
    height: 800
    // Below this the pages' dialogs and sheets no longer fit their texts.
    minimumWidth: 640
    minimumHeight: 480
    visible: true
    title: "Zavro"

    AppRoot {
        anchors.fill: parent
    }
}
