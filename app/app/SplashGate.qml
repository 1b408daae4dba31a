import QtQuick
import Zavro

// Covers its content with the splash overlay until the App is ready, then fades it out once.
Item {
    id: root
    required property SplashGateState gate
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }

    Loader {
        anchors.fill: parent
        active: !root.gate.overlayGone
        sourceComponent: SplashOverlay {
            shown: root.gate.overlayVisible
            onFadedOut: root.gate.overlayFadedOut()
        }
    }

    // The first frame hands the launch view over to the overlay.
    Connections {
        target: root.Window.window
        function onFrameSwapped() {
            root.gate.firstFrameBuilt();
        }
    }
}
