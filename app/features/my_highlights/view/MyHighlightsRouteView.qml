pragma ComponentBehavior: Bound
import QtQuick
import Zavro

// The route body of "/me/highlights": the highlights page over its host's container, with the
// scene the location names emphasised.
Item {
    id: root

    required property string location
    required property AppTheme theme
    required property AppRouterController router

    MyHighlightsPageHost {
        id: host
        location: root.location
    }
    Repeater {
        model: host.cubit !== null ? 1 : 0
        MyHighlightsPage {
            width: root.width
            height: root.height
            cubit: host.cubit
            emphasisedScene: host.emphasisedScene
            theme: root.theme
            router: root.router
        }
    }
}
