import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Voice

// The round push-to-talk button: held it talks, pushed 48 px upwards it locks into hands-free
// talking, and while locked a tap ends it.
Item {
    id: root

    /// A `VoiceKinds` push-to-talk state; `Disabled` never shows the button.
    property int ptt: VoiceKinds.Idle
    readonly property bool talking: root.ptt === VoiceKinds.Holding || root.ptt === VoiceKinds.Locked
    readonly property bool locked: root.ptt === VoiceKinds.Locked

    signal pressTalk()
    signal releaseTalk()
    signal lockTalk()
    signal unlockTalk()

    implicitWidth: 110
    implicitHeight: 110

    // The glow: wider and green while talking.
    Rectangle {
        anchors.centerIn: face
        width: face.width + (root.talking ? 12 : 0) + (root.talking ? 26 : 18) / 2
        height: width
        radius: width / 2
        color: root.talking ? root.Theme.current.pttTalkingGlow : root.Theme.current.pttIdleGlow
        Behavior on width { NumberAnimation { duration: 120 } }
    }
    Rectangle {
        id: face
        anchors.centerIn: parent
        width: 110
        height: 110
        radius: 55
        gradient: Gradient {
            GradientStop { position: 0; color: root.talking ? root.Theme.current.pttTalkingTop : root.Theme.current.pttIdleTop; Behavior on color { ColorAnimation { duration: 120 } } }
            GradientStop { position: 1; color: root.talking ? root.Theme.current.pttTalkingBottom : root.Theme.current.pttIdleBottom; Behavior on color { ColorAnimation { duration: 120 } } }
        }
        MdiIcon {
            anchors.centerIn: parent
            // lock, microphone
            codePoint: root.locked ? 0xF033E : 0xF036C
            size: 44
            color: "white"
        }
    }
    MouseArea {
        id: area
        objectName: "voice.active.ptt_button"
        anchors.fill: face
        property real startY: 0
        property bool tapUnlocks: false
        preventStealing: true
        onPressed: function (mouse) {
            area.startY = mouse.y
            area.tapUnlocks = root.locked
            if (!area.tapUnlocks)
                root.pressTalk()
        }
        onPositionChanged: function (mouse) {
            if (!area.tapUnlocks && !root.locked && mouse.y - area.startY <= -48)
                root.lockTalk()
        }
        onReleased: {
            if (area.tapUnlocks)
                root.unlockTalk()
            else if (!root.locked)
                root.releaseTalk()
            area.tapUnlocks = false
        }
        onCanceled: {
            if (!area.tapUnlocks && !root.locked)
                root.releaseTalk()
            area.tapUnlocks = false
        }
    }
}
