import QtQuick
import Zavro

// Covers its content with the splash overlay until the App is ready, then fades it out once.
Item {
    id: root
    required property SplashGateState gate
    required property color overlayColor
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }

    // Once faded out it leaves the view for good.
    SplashOverlay {
        anchors.fill: parent
        color: root.overlayColor
        visible: !root.gate.overlayGone
        shown: root.gate.overlayVisible
        onFadedOut: root.gate.overlayFadedOut()
    }

    // The first frame hands the launch view over to the overlay.
    Component.onCompleted: root.gate.watchFirstFrame(root.Window.window)
}
