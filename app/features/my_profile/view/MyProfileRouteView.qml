pragma ComponentBehavior: Bound
import QtQuick
import Zavro

// The route body of "/me/profile": the profile page over its host's container.
Item {
    id: root

    required property AppTheme theme
    required property AppRouterController router

    MyProfilePageHost {
        id: host
    }
    Repeater {
        model: host.cubit !== null ? 1 : 0
        MyProfilePage {
            width: root.width
            height: root.height
            cubit: host.cubit
            theme: root.theme
            router: root.router
        }
    }
}
