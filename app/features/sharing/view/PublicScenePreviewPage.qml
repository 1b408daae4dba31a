pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Sharing
import Zavro.VideoPlayer

// A shared scene on black: a spinner while it loads, the countdown while a live stream has not
// reached the scene yet, the player over the scene's window, or one short message.
Rectangle {
    id: root

    required property PublicScenePreviewController controller
    readonly property ScenePreviewCubit cubit: root.controller.cubit
    readonly property int phase: root.cubit.phase
    readonly property bool showsPlayer: root.phase === ScenePreviewCubit.Playing || root.phase === ScenePreviewCubit.Completed

    objectName: "sharing.preview.page"
    color: "black"

    BusyIndicator {
        objectName: "sharing.preview.loading"
        anchors.centerIn: parent
        visible: root.phase === ScenePreviewCubit.Loading
        running: visible
        palette.dark: "white"
    }

    Item {
        objectName: "sharing.preview.player"
        anchors.fill: parent
        visible: root.showsPlayer

        PlayerSurface {
            anchors.fill: parent
            source: root.controller
            videoKey: "PublicScenePreview"
        }
        ZavroVideoPlayerControl {
            objectName: "PublicScenePreviewControl"
            anchors.fill: parent
            model: root.controller.controls
            alwaysShowSeekInfo: true
        }
        Column {
            objectName: "sharing.preview.caption"
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 16
            spacing: 2
            visible: root.controller.title !== "" || root.controller.sharerName !== ""
            AppLabel {
                visible: root.controller.title !== ""
                text: root.controller.title
                color: "white"
                font.pixelSize: 18
                font.weight: Font.DemiBold
                style: Text.Raised
                styleColor: "black"
            }
            AppLabel {
                visible: root.controller.sharerName !== ""
                text: qsTr("Shared by %1").arg(root.controller.sharerName)
                color: "white"
                opacity: 0.8
                font.pixelSize: 13
                style: Text.Raised
                styleColor: "black"
            }
        }
    }

    PublicSceneCountdown {
        anchors.fill: parent
        visible: root.phase === ScenePreviewCubit.Countdown
        controller: root.controller
    }

    AppLabel {
        objectName: "sharing.preview.message"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 480)
        visible: root.phase === ScenePreviewCubit.Failed || root.phase === ScenePreviewCubit.Unavailable
        text: root.cubit.messageText
        color: "white"
        font.pixelSize: 16
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
    }
}
