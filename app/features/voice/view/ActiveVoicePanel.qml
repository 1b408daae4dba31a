pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Voice

// The joined channel: its phase, a tile per member with who speaks and how loud, push to talk
// (or the request for the microphone), lowering the video and leaving. The voice session owns
// the channel; this view only shows it and forwards the user's verbs.
MenuScaffold {
    id: root

    required property ActiveVoiceCubit cubit
    readonly property int ptt: root.cubit ? root.cubit.ptt : VoiceKinds.Disabled
    readonly property int phase: root.cubit ? root.cubit.phase : ActiveVoiceCubit.Left

    objectName: "voice.active_panel"
    title: root.cubit ? root.cubit.channelName : ""

    actions: Rectangle {
        id: chip
        readonly property color tone: root.phase === ActiveVoiceCubit.Connected ? root.Theme.current.successOutline
                                      : root.phase === ActiveVoiceCubit.Left ? root.Theme.current.mutedIcon
                                      : root.Theme.current.warning
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        width: chipLabel.implicitWidth + 16
        height: 22
        radius: 11
        color: Qt.rgba(chip.tone.r, chip.tone.g, chip.tone.b, 0.15)
        Label {
            id: chipLabel
            objectName: "voice.active.phase_chip"
            anchors.centerIn: parent
            text: root.phase === ActiveVoiceCubit.Joining ? qsTr("Connecting…")
                : root.phase === ActiveVoiceCubit.Connected ? qsTr("CONNECTED")
                : root.phase === ActiveVoiceCubit.Reconnecting ? qsTr("Disconnected — reconnecting…")
                : qsTr("Leave")
            font.pixelSize: 11
            font.bold: true
            color: chip.tone
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        AppLabel {
            objectName: "voice.active.participants"
            text: qsTr("%1 participants").arg(root.cubit ? root.cubit.members.count : 0)
            font.pixelSize: 12
            color: root.Theme.current.onSurfaceVariant
        }

        GridView {
            id: grid
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            cellWidth: Math.floor(width / 2)
            cellHeight: cellWidth
            model: root.cubit ? root.cubit.members : null
            delegate: Item {
                id: cell
                required property string rowId
                required property string name
                required property string initials
                required property int colorIndex
                required property bool self
                required property bool listenOnly
                required property bool speaking
                required property real level
                readonly property bool selfTalking: cell.self && (root.ptt === VoiceKinds.Holding
                                                                  || root.ptt === VoiceKinds.Locked)
                width: grid.cellWidth
                height: grid.cellHeight
                Rectangle {
                    objectName: "voice.active.member_card." + cell.rowId
                    anchors.fill: parent
                    anchors.margins: 4
                    radius: 12
                    color: root.Theme.current.surfaceVariant
                    border.width: cell.speaking ? 2 : 1
                    border.color: cell.speaking ? root.Theme.current.successOutline : root.Theme.current.cardBorder
                    Column {
                        anchors.centerIn: parent
                        width: parent.width - 16
                        spacing: 6
                        VoiceAvatar {
                            anchors.horizontalCenter: parent.horizontalCenter
                            size: 46
                            initials: cell.initials
                            colorIndex: cell.colorIndex
                            speaking: cell.speaking
                        }
                        AppLabel {
                            objectName: "voice.active.member_name." + cell.rowId
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            text: cell.self ? qsTr("You") : cell.name
                            font.pixelSize: 13
                            font.bold: true
                            color: root.Theme.current.onSurface
                        }
                        Label {
                            objectName: "voice.active.member_status." + cell.rowId
                            width: parent.width
                            horizontalAlignment: Text.AlignHCenter
                            elide: Text.ElideRight
                            visible: text.length > 0
                            text: cell.selfTalking ? qsTr("speaking now")
                                : cell.listenOnly ? qsTr("Listen only") : ""
                            font.pixelSize: 11
                            color: cell.selfTalking ? root.Theme.current.successOutline : root.Theme.current.onSurfaceVariant
                        }
                        // The level over the name of who speaks, both centred in the tile.
                        Column {
                            width: parent.width
                            spacing: 4
                            visible: !cell.self && !cell.listenOnly && cell.speaking
                            Item {
                                id: meter
                                anchors.horizontalCenter: parent.horizontalCenter
                                objectName: "voice.active.level." + cell.rowId
                                readonly property real target: Math.sqrt(Math.max(0, Math.min(1, cell.level)))
                                property real shown: meter.target
                                Behavior on shown { NumberAnimation { duration: 140; easing.type: Easing.OutCubic } }
                                readonly property var factors: [0.48, 1.0, 0.68, 0.86]
                                width: 25
                                height: 15
                                Accessible.name: qsTr("%1 is speaking…").arg(cell.name)
                                Accessible.description: Math.round(cell.level * 100) + "%"
                                Repeater {
                                    model: 4
                                    delegate: Rectangle {
                                        required property int index
                                        x: index * 7
                                        y: meter.height - height
                                        width: 4
                                        height: Math.max(2, meter.shown * 15 * meter.factors[index])
                                        radius: 2
                                        color: Qt.tint(Qt.rgba(root.Theme.current.onSurfaceVariant.r, root.Theme.current.onSurfaceVariant.g,
                                                               root.Theme.current.onSurfaceVariant.b, 0.35),
                                                       Qt.rgba(root.Theme.current.successOutline.r, root.Theme.current.successOutline.g,
                                                               root.Theme.current.successOutline.b, meter.shown))
                                    }
                                }
                            }
                            AppLabel {
                                width: parent.width
                                horizontalAlignment: Text.AlignHCenter
                                text: qsTr("%1 is speaking…").arg(cell.name)
                                font.pixelSize: 11
                                color: root.Theme.current.successOutline
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }
        }

        Rectangle {
            objectName: "voice.active.mic_blocked_banner"
            visible: root.ptt === VoiceKinds.Disabled
            Layout.fillWidth: true
            implicitHeight: bannerRow.implicitHeight + 20
            radius: 10
            color: root.Theme.current.errorContainer
            RowLayout {
                id: bannerRow
                anchors.fill: parent
                anchors.margins: 10
                spacing: 8
                MdiIcon {
                    // microphone-off
                    codePoint: 0xF036D
                    size: 22
                    color: root.Theme.current.onErrorContainer
                }
                Label {
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: qsTr("Microphone blocked — you can only listen")
                    font.pixelSize: 12
                    color: root.Theme.current.onErrorContainer
                }
                AppButton {
                    objectName: "voice.active.mic_blocked_cta"
                    variant: AppButton.Text
                    implicitHeight: 34
                    text: root.cubit && root.cubit.micPermission === VoiceKinds.PermanentlyDenied
                          ? qsTr("Open settings") : qsTr("Allow")
                    onClicked: {
                        if (root.cubit.micPermission === VoiceKinds.PermanentlyDenied)
                            root.cubit.openAppSettings()
                        else
                            root.cubit.retryMicPermission()
                    }
                }
            }
        }

        ColumnLayout {
            visible: root.ptt !== VoiceKinds.Disabled
            Layout.fillWidth: true
            spacing: 6
            PttButton {
                Layout.alignment: Qt.AlignHCenter
                ptt: root.ptt
                onPressTalk: root.cubit.pressTalk()
                onReleaseTalk: root.cubit.releaseTalk()
                onLockTalk: root.cubit.lockTalk()
                onUnlockTalk: root.cubit.unlockTalk()
            }
            AppLabel {
                objectName: "voice.active.ptt_hint"
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: root.ptt === VoiceKinds.Locked ? qsTr("Hands-free on — tap to stop")
                    : qsTr("**Release** to mute · **swipe ↑** to lock").replace(/\*\*/g, "")
                font.pixelSize: 12
                color: root.Theme.current.onSurfaceVariant
            }
        }

        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            AppButton {
                objectName: "voice.active.duck_toggle"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                variant: AppButton.Outlined
                codePoint: root.cubit && root.cubit.duckVideo ? 0xF057F : 0xF057E // volume low, high
                text: qsTr("Lower video")
                onClicked: root.cubit.toggleDucking()
            }
            AppButton {
                objectName: "voice.active.leave_button"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                variant: AppButton.Outlined
                textColor: root.Theme.current.error
                codePoint: 0xF0156 // close
                text: qsTr("Leave")
                onClicked: root.cubit.leaveChannel()
            }
        }
    }
}
