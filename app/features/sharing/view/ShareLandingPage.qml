pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Sharing

// Where every incoming share link lands: a progress view while the link is worked out, then the
// public preview of a scene that could not be saved, or one short message with a way home. A
// link that leads somewhere replaces this page through the router.
Item {
    id: root

    required property ShareLandingController controller

    objectName: "sharing.landing.page"

    VignetteBackground {
        anchors.fill: parent
        visible: root.controller.view !== SharingKinds.PublicScene

        Rectangle {
            id: bar
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            height: 56
            color: root.Theme.current.surface

            Label {
                objectName: "sharing.landing.title"
                anchors.verticalCenter: parent.verticalCenter
                anchors.left: parent.left
                anchors.leftMargin: 20
                text: qsTr("Shared with you")
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurface
            }
            Rectangle {
                anchors.bottom: parent.bottom
                width: parent.width
                height: 1
                color: root.Theme.current.divider
            }
        }

        ColumnLayout {
            objectName: "sharing.landing.resolving"
            anchors.centerIn: parent
            visible: root.controller.view === SharingKinds.Resolving
            spacing: 16
            BusyIndicator {
                Layout.alignment: Qt.AlignHCenter
                running: parent.visible
            }
            Label {
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Opening link…")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 15
            }
        }

        ColumnLayout {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 440)
            visible: root.controller.view === SharingKinds.LandingMessage
            spacing: 16

            MdiIcon {
                Layout.alignment: Qt.AlignHCenter
                codePoint: 0xF0338 // link-off
                size: 56
                color: root.Theme.current.mutedIcon
            }
            AppLabel {
                objectName: "sharing.landing.message." + root.controller.messageKind
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: root.controller.messageText
                color: root.Theme.current.onSurface
                font.pixelSize: 16
            }
            AppButton {
                objectName: "sharing.landing.update_app_button"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: 8
                visible: root.controller.offersUpdate
                text: qsTr("Update now")
                onClicked: root.controller.openUpdateFlow()
            }
            AppButton {
                objectName: "sharing.landing.back_home_button"
                Layout.alignment: Qt.AlignHCenter
                Layout.topMargin: root.controller.offersUpdate ? 0 : 8
                variant: root.controller.offersUpdate ? AppButton.Outlined : AppButton.Filled
                text: qsTr("Back to home")
                onClicked: root.controller.goHome()
            }
        }
    }

    // The public preview in the page's place; a Repeater of one, as Qt 6.4 refuses bound
    // components from a Loader.
    Repeater {
        model: root.controller.view === SharingKinds.PublicScene && root.controller.preview !== null
               ? [root.controller.preview] : []
        PublicScenePreviewPage {
            required property PublicScenePreviewController modelData
            width: root.width
            height: root.height
            controller: modelData
        }
    }

    AcceptOpponentShareSheet {
        cubit: root.controller.acceptSheet
        onDismissed: root.controller.closeAcceptSheet()
    }
}
