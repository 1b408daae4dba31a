pragma ComponentBehavior: Bound
import QtQuick
import Zavro

// The route "/recorder-setup": a new wizard each time it is shown, its page once the wizard is
// there.
Item {
    id: root

    required property AppTheme theme
    required property AppRouterController router

    RecorderSetupPageHost {
        id: host
    }
    Repeater {
        model: host.bloc !== null ? 1 : 0
        RecorderSetupPage {
            width: root.width
            height: root.height
            bloc: host.bloc
            theme: root.theme
            onCloseRequested: root.router.pop()
            onFinished: root.router.go("/home")
        }
    }
}
