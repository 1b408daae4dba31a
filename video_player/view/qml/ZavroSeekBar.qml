import QtQuick
import Zavro.VideoPlayer

pragma ComponentBehavior: Bound

// The bottom band of the control overlay: the track, the play time, the scrub handle, the icon
// row with the host's custom controls, and the seek-position bubble.
Item {
    id: root

    required property PlayerControlModel model
    property list<ZavroVideoPlayerCustomControl> customControls

    readonly property var shownCustomControls: {
        const shown = []
        for (let i = 0; i < root.customControls.length; ++i) {
            const control = root.customControls[i]
            if (control.shown && (!root.model.veryNarrow || control.fitsCompactBar))
                shown.push(control)
        }
        return shown
    }

    onWidthChanged: root.model.barWidth = root.width
    Component.onCompleted: root.model.barWidth = root.width

    // The backdrop keeps the white controls readable on a bright picture; a pan on it goes
    // nowhere.
    Rectangle {
        anchors.bottom: parent.bottom
        width: root.width
        height: 110
        gradient: Gradient {
            GradientStop { position: 0; color: "transparent" }
            GradientStop { position: 0.2; color: "transparent" }
            GradientStop { position: 1; color: Qt.rgba(0, 0, 0, 0.38) }
        }
        DragHandler { target: null }
    }

    Item {
        id: inner
        anchors.fill: parent
        anchors.leftMargin: 10
        anchors.rightMargin: 10
        anchors.bottomMargin: 20

        PlainSeekBar {
            model: root.model
            anchors.bottom: parent.bottom
            anchors.bottomMargin: 40
            width: inner.width
            height: 40
        }
        FadeAndVanishTransition {
            shown: root.model.timeInfoShown
            anchors.left: parent.left
            anchors.bottom: parent.bottom
            height: 40
            PlaytimeInfo { model: root.model }
        }
        FadeAndVanishTransition {
            shown: root.model.scrubBarShown
            anchors.bottom: parent.bottom
            width: inner.width
            height: 40
            ScrubBar {
                model: root.model
                width: inner.width
                height: 40
            }
        }
        FadeAndVanishTransition {
            shown: root.model.iconSectionShown
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 40
            Row {
                FadeAndVanishTransition {
                    shown: root.model.nativeControlsShown
                    Row {
                        IconToggle {
                            objectName: VideoPlayerKeys.pinToggle
                            icon: root.model.seekbarPinned ? "icons/pin.svg" : "icons/pin_off.svg"
                            tip: root.model.seekbarPinned ? qsTr("Let the seek bar hide")
                                                          : qsTr("Keep the seek bar shown")
                            onActivated: root.model.togglePin()
                        }
                        IconToggle {
                            objectName: VideoPlayerKeys.bookmarksToggle
                            visible: root.model.hasBookmarks
                            enabled: root.model.bookmarksEnabled
                            icon: root.model.showBookmarks ? "icons/bookmark.svg"
                                                           : "icons/bookmark_off.svg"
                            tip: root.model.showBookmarks ? qsTr("Hide scene markers")
                                                          : qsTr("Show scene markers")
                            onActivated: root.model.toggleBookmarks()
                        }
                        IconToggle {
                            objectName: VideoPlayerKeys.muteToggle
                            visible: root.model.audioEnabled
                            enabled: root.model.muteEnabled
                            icon: root.model.muted ? "icons/volume_off.svg" : "icons/volume_up.svg"
                            tip: root.model.muted ? qsTr("Unmute") : qsTr("Mute")
                            onActivated: root.model.toggleMute()
                        }
                        SpeedButton { model: root.model }
                        ZavroVideoPlayerCustomControlSeparator {
                            visible: root.shownCustomControls.length > 0
                        }
                    }
                }
                Repeater {
                    model: root.shownCustomControls
                    // A Repeater of one in each rather than a Loader: Qt 6.4's Loader refuses
                    // the components of a `pragma ComponentBehavior: Bound` file, which a
                    // Repeater builds in the context they were declared in.
                    delegate: Item {
                        id: custom
                        required property ZavroVideoPlayerCustomControl modelData
                        property Item content: null
                        implicitWidth: custom.content !== null ? custom.content.width : 0
                        implicitHeight: custom.content !== null ? custom.content.height : 0
                        Repeater {
                            model: 1
                            delegate: custom.modelData.delegate
                            onItemAdded: (index, item) => {
                                custom.content = item;
                                if (item.hasOwnProperty("model"))
                                    item.model = root.model;
                            }
                            onItemRemoved: custom.content = null
                        }
                    }
                }
            }
        }
    }

    SeekBarOverlayLayer {
        anchors.fill: inner
        visible: root.model.overlay !== null && root.model.showBookmarks
                 && root.model.overlay.available
        overlay: root.model.overlay
    }

    FadeAndVanishTransition {
        shown: root.model.seekInfoShown && root.model.seekInfoText.length > 0
        anchors.horizontalCenter: parent.horizontalCenter
        anchors.bottom: parent.bottom
        anchors.bottomMargin: 110
        Rectangle {
            width: bubble.implicitWidth + 24
            height: bubble.implicitHeight + 10
            radius: 8
            color: Qt.rgba(0, 0, 0, 0.6)
            Text {
                id: bubble
                anchors.centerIn: parent
                text: root.model.seekInfoText
                color: "white"
                font.pixelSize: 20
            }
        }
    }
}
