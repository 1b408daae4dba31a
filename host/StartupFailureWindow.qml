import QtQuick
import QtQuick.Controls
import Zavro

// The window that explains a failed start; it runs instead of the App.
ApplicationWindow {
    id: root
    required property StartupFailureCubit cubit
    objectName: "host.startup_failure_window"
    width: 720
    height: 440
    minimumWidth: 560
    minimumHeight: 360
    visible: true
    title: page.windowTitle

    StartupFailurePage {
        id: page
        anchors.fill: parent
        cubit: root.cubit
    }
}
