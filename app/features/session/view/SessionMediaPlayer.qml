pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Workspace
import Zavro.VideoPlayer
import Zavro.Shared

// The layers over the video of a session the user tags or edits in: the controls with the
// live-edge button, the row of the other cameras while the controls show, the stream
// preparation overlay, and the no-source and failure views in place of the video.
Item {
    id: root

    required property SceneContainerPageController page

    readonly property SessionMediaPlayerController screen: root.page.sessionPlayer

    objectName: "session.player"

    ZavroVideoPlayerCustomControl {
        id: liveEdgeControl
        shown: root.page.liveEdge !== null && root.page.liveEdge.hasEdgeTarget
        fitsCompactBar: true
        delegate: Component {
            LiveEdgeButton {
                cubit: root.page.liveEdge
            }
        }
    }

    SceneSeekBarControlSet {
        id: sceneControls
        controls: root.page.sceneControls
    }

    // Inside the gap of a recording continued after an interruption the picture is black and
    // says how long the connection was lost.
    Rectangle {
        objectName: "session.player.gap_overlay"
        anchors.fill: parent
        visible: root.screen !== null && root.screen.gapSeconds > 0
        color: "black"
        AppLabel {
            anchors.centerIn: parent
            text: qsTr("Connection lost — %1s").arg(root.screen !== null ? root.screen.gapSeconds : 0)
            color: "white"
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
    }

    ZavroVideoPlayerControl {
        id: controls
        objectName: "session.player.controls"
        anchors.fill: parent
        visible: root.page.controls !== null && root.screen !== null && root.screen.content === SessionKinds.PlayerShown && !root.screen.preparingStream
        model: root.page.controls
        alwaysShowSeekInfo: root.page.sceneControls !== null && root.page.sceneControls.seekInfoShown
        customControls: [liveEdgeControl, sceneControls.create, sceneControls.confirm,
            sceneControls.cancel, sceneControls.setStart, sceneControls.setEnd]
    }

    ParallelVideoSwitcherRow {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        anchors.leftMargin: 12
        anchors.rightMargin: 12
        // Just above the player's controls: clear of the seek bar, its time line and the scene
        // markers standing on the track (their tops reach 112 above the bottom).
        anchors.bottomMargin: 118
        switcher: root.page.switcher
        visible: controls.visible && root.page.switcher !== null && root.page.switcher.shown && root.page.controls.controlsVisible
    }

    Rectangle {
        objectName: "session.player.preparing_stream"
        anchors.fill: parent
        visible: root.screen !== null && root.screen.preparingStream
        color: Qt.rgba(root.Theme.current.videoShade.r, root.Theme.current.videoShade.g, root.Theme.current.videoShade.b, 0.54)
        Column {
            anchors.centerIn: parent
            spacing: 16
            BusyIndicator {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 36
                running: parent.visible
            }
            Label {
                text: qsTr("Preparing stream…")
                color: Qt.rgba(root.Theme.current.onVideo.r, root.Theme.current.onVideo.g, root.Theme.current.onVideo.b, 0.7)
            }
        }
    }

    SessionPlayerMessageView {
        anchors.fill: parent
        visible: root.screen !== null && root.screen.content !== SessionKinds.PlayerShown
        screen: root.screen
        liveEdge: root.page.liveEdge
        recording: root.page.noSourceOffer
        onDetailsRequested: root.page.showFailureDetails()
    }
}
