import QtQuick
import Zavro.Shared
import Zavro.Rescue

// The whole application while the rescue runs: a dark shell around the rescue page. The rescue
// reads no settings, so its theme is always the dark one.
Item {
    id: root
    required property SplashRescueCubit cubit
    objectName: "rescue.app"

    Theme.current: AppTheme {
        dark: true
    }

    Rectangle {
        anchors.fill: parent
        color: root.Theme.current.background
    }

    SplashRescuePage {
        anchors.fill: parent
        cubit: root.cubit
    }
}
