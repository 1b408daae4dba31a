pragma ComponentBehavior: Bound
import QtQuick
import Zavro

// The body of the opponent route: the page over the container of the team and the opponent the
// location names. Its own file, shown like the home route's.
Item {
    id: root

    required property string location
    required property AppTheme theme
    required property AppRouterController router

    OpponentPageHost {
        id: host
        location: root.location
    }
    Repeater {
        model: host.cubit !== null ? 1 : 0
        OpponentPage {
            width: root.width
            height: root.height
            cubit: host.cubit
            theme: root.theme
            router: root.router
        }
    }
}
