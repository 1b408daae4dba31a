pragma ComponentBehavior: Bound
import QtQuick
import Zavro

// The body of the home route: the home page over its container once the App's services gave
// one. Its own file, shown by AppRoot through a Repeater of one: Qt 6.4 refuses to load a bound
// file's inline components from a Loader ("outside its creation context").
Item {
    id: root

    required property AppTheme theme
    required property AppRouterController router
    /// The box administrator signed in: the box page opens.
    signal boxPageRequested

    HomePageHost {
        id: host
        onInviteCodeRequested: inviteCode.open()
    }
    Repeater {
        model: host.cubit !== null ? 1 : 0
        HomePage {
            width: root.width
            height: root.height
            cubit: host.cubit
            userMenu: host.userMenu
            debugUnlock: host.debugUnlock
            theme: root.theme
            router: root.router
            onBoxPageRequested: root.boxPageRequested()
        }
    }
    // The invitation code sheet of the empty home page.
    InviteCodeSheet {
        id: inviteCode
        theme: root.theme
        router: root.router
    }
}
