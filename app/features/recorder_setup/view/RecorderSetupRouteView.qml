pragma ComponentBehavior: Bound
import QtQuick
import Zavro.Shared
import Zavro.RecorderSetup

// The route "/recorder-setup": the wizard's page, which closes back to the page below and goes
// home once the box is set up.
Item {
    id: root

    required property RecorderSetupBloc bloc
    required property AppRouterController router

    RecorderSetupPage {
        anchors.fill: parent
        bloc: root.bloc
        onCloseRequested: root.router.pop()
        onFinished: root.router.goHome()
    }
}
