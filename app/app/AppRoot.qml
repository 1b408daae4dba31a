import QtQuick
import QtQuick.Controls
import Zavro

// The App's root item inside the host's main window.
Item {
    id: root
    objectName: "app.root"

    readonly property AppRouterController router: AppRouterController {}
    readonly property AppTheme theme: AppTheme {}

    Rectangle {
        anchors.fill: parent
        color: root.theme.vignetteOuter
    }

    RoutePlaceholderPage {
        anchors.fill: parent
        visible: !root.router.showsUnknownLocation
        background: Rectangle {
            color: root.theme.vignetteInner
        }
        routeName: root.router.routeName
        location: root.router.location
    }

    // Unknown locations show only a progress indicator, then fall back home once it is drawn.
    Item {
        objectName: "routing.unknown_page"
        anchors.fill: parent
        visible: root.router.showsUnknownLocation
        onVisibleChanged: if (visible) Qt.callLater(root.router.completeUnknownFallback)

        BusyIndicator {
            anchors.centerIn: parent
        }
    }
}
