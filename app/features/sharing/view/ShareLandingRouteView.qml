pragma ComponentBehavior: Bound
import QtQuick
import Zavro

// The landing route: its controller over the route's location and the page over it.
Item {
    id: root

    required property string location
    required property AppTheme theme
    required property AppRouterController router

    ShareLandingController {
        id: landing
        location: root.location
    }
    ShareLandingPage {
        anchors.fill: parent
        controller: landing
        theme: root.theme
        onUpdateRequested: App.openUpdateFlow()
        onHomeRequested: root.router.go("/home")
    }
}
