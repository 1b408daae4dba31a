pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro

// The App's root item inside the host's main window.
Item {
    id: root
    objectName: "app.root"

    readonly property AppRouterController router: AppRouterController {}

    Loader {
        objectName: "app.root.page"
        anchors.fill: parent
        sourceComponent: root.router.showsUnknownLocation ? unknownPage : routePage
    }

    Component {
        id: routePage
        RoutePlaceholderPage {
            routeName: root.router.routeName
            location: root.router.location
        }
    }

    // Unknown locations show only a progress indicator, then fall back home after one frame.
    Component {
        id: unknownPage
        Item {
            objectName: "routing.unknown_page"
            BusyIndicator {
                anchors.centerIn: parent
            }
            Component.onCompleted: Qt.callLater(root.router.completeUnknownFallback)
        }
    }
}
