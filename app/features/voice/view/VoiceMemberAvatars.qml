pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared

// The first four members as overlapping avatars, then "+" and the number of the others.
Row {
    id: root

    /// Maps with "peerId", "initials", "colorIndex" and "speaking".
    property var members: []

    spacing: -8

    Item {
        width: avatars.implicitWidth
        height: 27
        Row {
            id: avatars
            spacing: -8
            Repeater {
                model: root.members.slice(0, 4)
                delegate: VoiceAvatar {
                    required property var modelData
                    objectName: "voice.avatars.avatar." + modelData.peerId
                    size: 27
                    initials: modelData.initials
                    colorIndex: modelData.colorIndex
                    speaking: modelData.speaking
                }
            }
        }
    }
    AppLabel {
        objectName: "voice.avatars.more"
        visible: root.members.length > 4
        leftPadding: 14
        anchors.verticalCenter: parent.verticalCenter
        text: "+" + (root.members.length - 4)
        font.pixelSize: 12
        color: root.Theme.current.onSurfaceVariant
    }
}
