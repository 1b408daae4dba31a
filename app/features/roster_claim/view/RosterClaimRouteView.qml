pragma ComponentBehavior: Bound
import QtQuick
import Zavro

// The route body of "/claim/<token>": the landing page over the claim container its host
// builds for the token. Its own file, shown by AppRoot through a Repeater of one.
Item {
    id: root

    required property string location
    required property AppTheme theme

    RosterClaimLandingHost {
        id: host
        location: root.location
    }
    Repeater {
        model: host.cubit !== null ? 1 : 0
        RosterClaimLandingPage {
            width: root.width
            height: root.height
            host: host
            theme: root.theme
        }
    }
}
