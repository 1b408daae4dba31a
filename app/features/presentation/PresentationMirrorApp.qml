import QtQuick
import Zavro.Presentation

// The presentation engine's whole application: a black surface that fills its window, with the
// mirror's video and nothing else. It is laid out left to right whatever the language.
Rectangle {
    id: root
    required property PresentationMirrorAppState appState
    objectName: "presentation_mirror.app"
    anchors.fill: parent
    color: "black"
    LayoutMirroring.enabled: false
    LayoutMirroring.childrenInherit: true

    // The video view goes here: the video library puts a ZavroViewPort (pan/zoom gestures on)
    // around the library's video view (object name "presentation_mirror_surface") into this slot,
    // both driven by the mirror's controllers. Without a video library it stays empty and black.
    Item {
        id: videoSlot
        objectName: "presentation_mirror.video_slot"
        anchors.fill: parent
        Component.onCompleted: root.appState.attachVideoView(videoSlot)
    }
}
