import QtQuick
import Zavro.Shared

// The app logo's hidden tap series; the whole area takes the taps. The logo is its child.
MouseArea {
    id: root

    required property DebugUnlockController controller
    default property alias logo: holder.data

    objectName: "shared.debug_unlock.detector"
    implicitWidth: holder.childrenRect.width
    implicitHeight: holder.childrenRect.height
    onClicked: root.controller.tap()

    Item {
        id: holder
        anchors.fill: parent
    }
}
