import QtQuick
import Zavro.VideoPlayer
import QtQuick.Controls

pragma ComponentBehavior: Bound

// The control layer over a video view: loading indicator, double-tap seek regions and the seek
// bar. A tap that no control takes shows or hides the controls and still reaches the views
// beneath (the pan/zoom viewport keeps its gestures). Over an unloaded player it shows nothing.
Item {
    id: root

    required property PlayerControlModel model
    property list<ZavroVideoPlayerCustomControl> customControls
    property bool alwaysShowSeekInfo: false

    visible: root.model.active
    // A page that sets the flag where it creates the control sets it before the model: the model
    // then takes it on completion.
    onAlwaysShowSeekInfoChanged: if (root.model) root.model.alwaysShowSeekInfo = root.alwaysShowSeekInfo
    Component.onCompleted: root.model.alwaysShowSeekInfo = root.alwaysShowSeekInfo

    TapHandler {
        onTapped: root.model.toggleControls()
    }
    BusyIndicator {
        anchors.centerIn: parent
        width: 80
        height: 80
        running: root.model.loading
        visible: root.model.loading
        opacity: 0.7
        palette.dark: "white"
    }
    FastRewindRegion {
        visible: root.model.seekable
        model: root.model
        forward: false
        overlayWidth: root.width
        overlayHeight: root.height
    }
    FastRewindRegion {
        visible: root.model.seekable
        model: root.model
        forward: true
        overlayWidth: root.width
        overlayHeight: root.height
    }
    FadeAndVanishTransition {
        anchors.fill: parent
        shown: root.model.seekBarShown
        ZavroSeekBar {
            width: root.width
            height: root.height
            model: root.model
            // Qt 6.4's linter takes the one list for another type than the other.
            customControls: root.customControls // qmllint disable type
        }
    }
}
