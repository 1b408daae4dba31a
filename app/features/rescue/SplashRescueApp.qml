import QtQuick
import Zavro

// The whole application while the rescue runs: a dark shell around the rescue page.
Item {
    id: root
    required property SplashRescueCubit cubit
    objectName: "rescue.app"

    Rectangle {
        anchors.fill: parent
        color: "#121417"
    }

    SplashRescuePage {
        anchors.fill: parent
        cubit: root.cubit
    }
}
