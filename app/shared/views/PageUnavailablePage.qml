pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// In place of a page that could not be built (a service it needs is missing, or its state did not
// open): says so and leads home instead of leaving the window empty. The reason is in the log.
Item {
    id: root

    required property AppRouterController router

    objectName: "routing.page_unavailable"

    VignetteBackground {
        anchors.fill: parent

        ColumnLayout {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 440)
            spacing: 16

            MdiIcon {
                Layout.alignment: Qt.AlignHCenter
                codePoint: 0xF0028 // alert-circle
                size: 56
                color: root.Theme.current.mutedIcon
            }
            Label {
                objectName: "routing.page_unavailable.title"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("This page could not be opened.")
                color: root.Theme.current.onSurface
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            Label {
                objectName: "routing.page_unavailable.message"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("Something it needs is not available right now. Go back home and try again.")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 15
            }
            AppButton {
                objectName: "routing.page_unavailable.home_button"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                text: qsTr("Back to home")
                onClicked: root.router.goHome()
            }
        }
    }
}
