import QtQuick
import QtQuick.Window
import Zavro

// The window of the rescue screen, which runs instead of the App when the disk is full.
Window {
    id: root
    required property SplashRescueCubit cubit
    objectName: "host.rescue_window"
    width: 900
    height: 760
    visible: true
    color: "#121417"
    title: "Zavro"

    SplashRescueApp {
        anchors.fill: parent
        cubit: root.cubit
    }
}
