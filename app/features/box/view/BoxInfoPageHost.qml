import QtQuick
import Zavro

// The box page with the view state it is built from; its back button and an admin sign-out
// ask to close it.
Item {
    id: root

    required property AppTheme theme

    signal closeRequested()

    objectName: "box.page"

    BoxPageController {
        id: pageController
        onLeaveRequested: root.closeRequested()
    }
    Loader {
        anchors.fill: parent
        active: pageController.ready
        sourceComponent: BoxInfoPage {
            controller: pageController
            theme: root.theme
            onBackRequested: root.closeRequested()
        }
    }
}
