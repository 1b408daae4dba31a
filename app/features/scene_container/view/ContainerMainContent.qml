pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace
import Zavro.VideoPlayer

// The video half of the workspace on the plain surface: the picture of the page's player under
// the standard controls, rebuilt for each selected scene. A container with several videos keeps
// the seek information on and offers the scene's replay.
Item {
    id: root

    required property SceneContainerPageController page

    /// The video of a session shows only once it is known to be released to the viewer.
    readonly property bool videoShown: root.page.videoGate === SceneContainerKinds.VideoShown

    objectName: "container_main_content"

    // A session imported into the inbox keeps its share state and match events under the video.
    // A Loader of the file rather than of an inline component, as Qt 6.4's Loader refuses a
    // bound file's components.
    Loader {
        id: stripLoader
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        active: root.page.importedStrip !== null
        Component.onCompleted: stripLoader.setSource("ImportedSessionEventStripView.qml",
                                                     { strip: Qt.binding(() => root.page.importedStrip) })
    }

    Item {
        id: videoArea
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: stripLoader.item && (stripLoader.item as Item).visible ? stripLoader.top : parent.bottom

        Rectangle {
            anchors.fill: parent
            color: "black"
        }

        // The picture inside the page's pan/zoom viewport, which the session page's zoom
        // intents and the video's size drive.
        PlayerSurface {
            anchors.fill: parent
            source: root.page
            videoKey: "scene_container.player.video"
            visible: root.page.hasPlayer && root.videoShown
        }

        // A session the user tags or edits in gets the session's controls and views over
        // the video. A Loader of the file rather than of an inline component: Qt 6.4's Loader
        // refuses a bound file's components. A Loader, unlike a Repeater, stops its content's
        // bindings as soon as it lets the content go, before the page deletes the player.
        Loader {
            id: sessionPlayer
            anchors.fill: parent
            active: root.videoShown && root.page.usesSessionPlayer && root.page.sessionPlayer !== null
            Component.onCompleted: sessionPlayer.setSource("../../session/view/SessionMediaPlayer.qml",
                                                           { page: Qt.binding(() => root.page) })
        }

        // One control layer per selected scene: a new scene gets fresh controls. A Loader of the
        // file rather than a Repeater: the Loader stops the going layer's bindings at once, before
        // they read the controls of a page that closed.
        Loader {
            id: sceneControls
            readonly property string key: root.videoShown && root.page.controls !== null && !root.page.usesSessionPlayer
                                          ? root.page.controlKey : ""
            function load() {
                sceneControls.source = "";
                if (sceneControls.key.length > 0)
                    sceneControls.setSource("qrc:/Zavro/VideoPlayer/view/qml/ZavroVideoPlayerControl.qml", {
                        objectName: sceneControls.key,
                        model: Qt.binding(() => root.page.controls),
                        alwaysShowSeekInfo: Qt.binding(() => root.page.multipleSources),
                        customControls: Qt.binding(() => root.page.multipleSources ? [replay] : [])
                    });
            }

            anchors.fill: parent
            onKeyChanged: sceneControls.load()
            Component.onCompleted: sceneControls.load()
        }

        ZavroVideoPlayerCustomControl {
            id: replay
            fitsCompactBar: true
            delegate: Component {
                ReplaySceneButton {
                    page: root.page
                }
            }
        }

        VignetteBackground {
            anchors.fill: parent
            visible: root.videoShown && !root.page.usesSessionPlayer && (!root.page.hasPlayer || root.page.selectedSceneId.length === 0)

            Label {
                objectName: "container_main_content.no_video"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 460)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 16
                text: root.page.hasPlayer ? qsTr("No video selected.") : qsTr("Video playback is not available on this device.")
            }
        }

        // A scene that could not be set up for playback says so over the stopped picture.
        VignetteBackground {
            anchors.fill: parent
            visible: root.videoShown && root.page.scenePlaybackFailed

            Label {
                objectName: "container_main_content.scene_playback_failed"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 460)
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 16
                text: qsTr("Scene playback could not be prepared")
            }
        }

        NotReleasedVideoPanel {
            anchors.fill: parent
            visible: root.page.videoGate === SceneContainerKinds.VideoNotReleased
        }

        // The pulsing dot while the box records the session.
        Repeater {
            model: root.page.recording !== null ? 1 : 0
            SessionRecordingIndicator {
                id: indicator
                x: videoArea.width - indicator.width - 20
                y: 20
                recording: root.page.recording
            }
        }
    }
}
