pragma ComponentBehavior: Bound
import QtQuick
import Zavro.Shared
import Zavro.Home
import Zavro.RosterClaim

// The home route's page: the home page over the containers the page factory built, and the
// invitation code sheet the empty home page asks for.
Item {
    id: root

    required property HomePageCubit cubit
    required property UserMenuController userMenu
    required property DebugUnlockController debugUnlock
    required property InviteCodeForm inviteCode
    /// The App's actions, whose invitation request opens the code sheet.
    property AppHomeActions actions: null
    required property AppRouterController router
    /// The box administrator signed in: the box page opens.
    signal boxPageRequested

    HomePage {
        anchors.fill: parent
        cubit: root.cubit
        userMenu: root.userMenu
        debugUnlock: root.debugUnlock
        router: root.router
        onBoxPageRequested: root.boxPageRequested()
    }
    Connections {
        target: root.actions
        function onInviteCodeRequested() {
            inviteCodeSheet.open();
        }
    }
    // The invitation code sheet of the empty home page.
    InviteCodeSheet {
        id: inviteCodeSheet
        form: root.inviteCode
        router: root.router
    }
}
