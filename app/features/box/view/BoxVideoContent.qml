pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Box
import Zavro.VideoPlayer

// The box page's video area on black: a message without a box, without cameras or without a
// choice; otherwise the chosen camera or recording in the pan/zoom viewport (a recording with
// the player's controls), under the loading and failure cover.
Rectangle {
    id: root

    required property BoxPageController controller
    readonly property bool connected: root.controller.boxBloc.connected
    readonly property int selection: root.controller.pageBloc.selection

    objectName: "box.video_content"
    color: "black"

    BoxStatusMessage {
        objectName: "box.video.not_connected"
        anchors.centerIn: parent
        visible: !root.connected
        glyph: "wifi_off"
        text: qsTr("Not connected to Zavro Box")
    }
    BoxStatusMessage {
        objectName: "box.video.no_cameras"
        anchors.centerIn: parent
        visible: root.connected && root.controller.pageBloc.cameraCount === 0
        glyph: "videocam_off"
        text: qsTr("No cameras available")
    }
    BoxStatusMessage {
        objectName: "box.video.select_hint"
        anchors.centerIn: parent
        visible: root.connected && root.controller.pageBloc.cameraCount > 0 && root.selection === BoxKinds.NoSelection
        glyph: "touch"
        text: qsTr("Select a camera or recording")
    }

    Item {
        objectName: "box.video.player"
        anchors.fill: parent
        visible: root.selection !== BoxKinds.NoSelection

        PlayerSurface {
            anchors.fill: parent
            source: root.controller
            videoKey: "ZavroBox"
        }
        // A recording gets the player's controls over it; a camera's live view has none. One
        // overlay per controls object: each new player comes with new controls, and the seek bar
        // tells its width only to the controls it was made with (without it the icon row with
        // the pin, mute and speed buttons never shows). A Repeater, as Qt 6.4 refuses a Loader's
        // bound inline component here.
        Repeater {
            model: root.selection === BoxKinds.RecordingSelection && root.controller.controls !== null
                   ? [root.controller.controls] : []
            // Wrapped: a delegate's own `model` property would take the Repeater's model.
            Item {
                id: overlay
                required property PlayerControlModel modelData
                width: root.width
                height: root.height
                ZavroVideoPlayerControl {
                    objectName: "PlayerController[ZavroBox]"
                    anchors.fill: parent
                    model: overlay.modelData
                    alwaysShowSeekInfo: false
                }
            }
        }
        // A live picture says so and names its camera: with several cameras at the pitch the
        // picture alone does not say which one it is.
        Row {
            objectName: "box.video.live_caption"
            // Above the loading and failure covers: the camera is named while its picture comes.
            z: 1
            anchors.left: parent.left
            anchors.top: parent.top
            anchors.margins: 12
            spacing: 8
            visible: root.controller.pageBloc.showsLive
            Rectangle {
                objectName: "box.video.live_label"
                width: liveText.implicitWidth + 12
                height: 22
                radius: 4
                color: root.Theme.current.liveBanner
                Label {
                    id: liveText
                    anchors.centerIn: parent
                    text: qsTr("LIVE")
                    color: "white"
                    font.pixelSize: 12
                    font.bold: true
                }
            }
            Rectangle {
                visible: cameraName.text !== ""
                width: cameraName.implicitWidth + 12
                height: 22
                radius: 4
                color: Qt.rgba(root.Theme.current.videoShade.r, root.Theme.current.videoShade.g, root.Theme.current.videoShade.b, 0.55)
                // The box names its cameras: shown as it stands, never as markup.
                AppLabel {
                    id: cameraName
                    objectName: "box.video.camera_name"
                    anchors.centerIn: parent
                    text: root.controller.pageBloc.shownCameraName
                    color: "white"
                    font.pixelSize: 12
                }
            }
        }
        Rectangle {
            objectName: "box.status_overlay.loading"
            anchors.fill: parent
            visible: root.controller.playerStatus === BoxKinds.PlayerLoading
            color: "black"
            BusyIndicator {
                anchors.centerIn: parent
                running: parent.visible
            }
        }
        Rectangle {
            objectName: "box.status_overlay.failure"
            anchors.fill: parent
            visible: root.controller.playerStatus === BoxKinds.PlayerFailed
            color: "black"
            BoxStatusMessage {
                anchors.centerIn: parent
                glyph: "error"
                text: root.controller.playerFailureMessage
                withDetails: true
                onDetailsRequested: root.controller.showFailureDetails()
            }
        }
    }
}
