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
    color: root.Theme.current.background
    title: "Zavro"

    // The rescue screen is always dark; the window shows its background before the first frame.
    Theme.current: AppTheme {
        dark: true
    }

    SplashRescueApp {
        anchors.fill: parent
        cubit: root.cubit
    }
}
