pragma ComponentBehavior: Bound
import QtQuick
import Zavro

// The body of the team route: the team page over its container, for the team the route's
// location names. Its own file, shown by AppRoot through a Repeater of one.
Item {
    id: root

    required property string entityId
    required property AppTheme theme
    required property AppRouterController router

    EntityPageHost {
        id: host
        entityId: root.entityId
    }
    // The user menu's sign-in opens the account sheet.
    Connections {
        target: host
        function onSignInRequested() {
            if (App.accountSheets)
                App.accountSheets.openSignIn();
        }
    }
    EntityPage {
        anchors.fill: parent
        host: host
        theme: root.theme
        router: root.router
    }
}
