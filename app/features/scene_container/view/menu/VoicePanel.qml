pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace
import Zavro.Voice

// The intercom panel: the session's voice channels, or the joined channel.
Item {
    id: root

    required property ContainerMenuController menu
    readonly property VoicePanelModel voice: root.menu ? root.menu.voice : null

    objectName: "scene_container.menu.voice"

    ActiveVoicePanel {
        anchors.fill: parent
        visible: root.voice !== null && root.voice.active !== null
        cubit: root.voice ? root.voice.active : null
    }
    VoiceChannelsPanel {
        anchors.fill: parent
        visible: root.voice !== null && root.voice.active === null && root.voice.channels !== null
        model: root.voice
    }
    MenuScaffold {
        anchors.fill: parent
        visible: root.voice === null || (root.voice.active === null && root.voice.channels === null)
        title: qsTr("Intercom")

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 10
        MdiIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            codePoint: root.menu.voicePanel === SceneContainerKinds.VoiceActive ? 0xF036C : 0xF036E
            size: 40
            color: root.Theme.current.mutedIcon
        }
        AppLabel {
            objectName: "scene_container.voice.panel_text"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.menu.voicePanel === SceneContainerKinds.VoiceActive
                  ? qsTr("You are in a voice channel of this session. Hold the intercom button to talk.")
                  : qsTr("The voice channels of this session are not available on this device yet.")
            font.pixelSize: 12
            color: root.Theme.current.onSurfaceVariant
        }
    }
}
}
