pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Voice

// The voice channels of the session while the user is in none: who is in each and who speaks,
// joining, and creating a channel for those who may.
MenuScaffold {
    id: root

    required property VoicePanelModel model
    readonly property VoiceChannelsCubit list: root.model ? root.model.channels : null
    readonly property int status: root.list ? root.list.status : VoiceChannelsCubit.Loading

    objectName: "voice.sheet"
    title: qsTr("Intercom")

    // Kept clear of the title row's end.
    actions: Item {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        width: betaChip.width + 8
        height: betaChip.height
        Rectangle {
            id: betaChip
            width: beta.implicitWidth + 12
            height: 18
            radius: 9
            color: Qt.rgba(root.Theme.current.warning.r, root.Theme.current.warning.g, root.Theme.current.warning.b, 0.18)
            Label {
                id: beta
                objectName: "voice.sheet.beta_chip"
                anchors.centerIn: parent
                text: "BETA"
                font.pixelSize: 10
                font.bold: true
                color: root.Theme.current.warning
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        AppLabel {
            objectName: "voice.sheet.unavailable"
            visible: root.model !== null && root.model.unavailableText.length > 0
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: root.model ? root.model.unavailableText : ""
            font.pixelSize: 13
            color: root.Theme.current.error
        }
        Label {
            objectName: "voice.sheet.hint"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("Zavro Box WiFi only · headphones recommended")
            font.pixelSize: 12
            color: root.Theme.current.onSurfaceVariant
        }
        BusyIndicator {
            objectName: "voice.sheet.loading"
            visible: root.status === VoiceChannelsCubit.Loading
            running: visible
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 24
            Layout.preferredWidth: 28
            Layout.preferredHeight: 28
            Accessible.name: qsTr("Loading channels…")
        }
        Label {
            objectName: "voice.sheet.failed"
            visible: root.status === VoiceChannelsCubit.Failed
            Layout.fillWidth: true
            Layout.topMargin: 24
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Could not load channels")
            font.pixelSize: 13
            color: root.Theme.current.error
        }
        Flickable {
            visible: root.status === VoiceChannelsCubit.Loaded
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: cards.implicitHeight
            Column {
                id: cards
                width: parent.width
                spacing: 8
                Repeater {
                    model: root.list ? root.list.channels : null
                    delegate: Rectangle {
                        id: card
                        required property string rowId
                        required property string name
                        required property int memberCount
                        /// {peerId, name, initials, colorIndex, speaking} per member.
                        required property var members
                        required property string speakingName
                        objectName: "voice.sheet.channel_card." + card.rowId
                        width: cards.width
                        implicitHeight: cardColumn.implicitHeight + 20
                        radius: 12
                        color: root.Theme.current.surfaceVariant
                        border.color: root.Theme.current.cardBorder
                        ColumnLayout {
                            id: cardColumn
                            anchors.fill: parent
                            anchors.margins: 10
                            anchors.leftMargin: 12
                            spacing: 8
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 8
                                AppLabel {
                                    Layout.fillWidth: true
                                    elide: Text.ElideRight
                                    text: card.name
                                    font.pixelSize: 14
                                    font.bold: true
                                    color: root.Theme.current.onSurface
                                }
                                AppLabel {
                                    objectName: "voice.sheet.member_count." + card.rowId
                                    text: card.memberCount === 0 ? qsTr("empty")
                                        : card.memberCount === 1 ? qsTr("1 in channel")
                                        : qsTr("%n in channel", "", card.memberCount)
                                    font.pixelSize: 12
                                    color: root.Theme.current.onSurfaceVariant
                                }
                            }
                            AppLabel {
                                objectName: "voice.sheet.speaking." + card.rowId
                                Layout.fillWidth: true
                                Layout.topMargin: -4
                                visible: card.speakingName.length > 0
                                elide: Text.ElideRight
                                text: qsTr("%1 is speaking…").arg(card.speakingName)
                                font.pixelSize: 12
                                font.weight: Font.DemiBold
                                color: root.Theme.current.successOutline
                            }
                            // Who is in the channel, with the join button at the end.
                            RowLayout {
                                Layout.fillWidth: true
                                spacing: 10
                                VoiceMemberAvatars {
                                    visible: card.memberCount > 0
                                    Layout.alignment: Qt.AlignVCenter
                                    members: card.members
                                }
                                Item {
                                    Layout.fillWidth: true
                                }
                                AppButton {
                                    objectName: "voice.sheet.join_button." + card.rowId
                                    Layout.alignment: Qt.AlignVCenter
                                    variant: AppButton.Tonal
                                    implicitHeight: 32
                                    text: qsTr("Join")
                                    enabled: root.model !== null && root.model.unavailableText.length === 0
                                    onClicked: root.model.join(card.rowId, card.name)
                                }
                            }
                        }
                    }
                }
                AppButton {
                    objectName: "voice.sheet.create_channel_button"
                    visible: root.model && root.model.canCreate
                    width: cards.width
                    variant: AppButton.Outlined
                    implicitHeight: 36
                    codePoint: 0xF0415 // plus
                    text: qsTr("Create channel")
                    onClicked: {
                        nameField.text = ""
                        createDialog.open()
                    }
                }
            }
        }
    }

    ThemedDialog {
        id: createDialog
        width: Math.min(340, Overlay.overlay ? Overlay.overlay.width - 32 : 340)
        padding: 20
        topPadding: 14
        title: qsTr("New channel")
        onOpened: nameField.forceActiveFocus()
        contentItem: ColumnLayout {
            objectName: "voice.sheet.create_dialog"
            spacing: 6
            Label {
                text: qsTr("Channel name")
                font.pixelSize: 12
                color: root.Theme.current.onSurfaceVariant
            }
            AppTextField {
                id: nameField
                objectName: "voice.sheet.create_channel_name_field"
                Layout.fillWidth: true
                maximumLength: 60
                onAccepted: confirm.clicked()
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                Layout.topMargin: 12
                spacing: 8
                AppButton {
                    objectName: "voice.sheet.create_channel_cancel_button"
                    variant: AppButton.Text
                    implicitHeight: 36
                    text: qsTr("Cancel")
                    onClicked: createDialog.close()
                }
                AppButton {
                    id: confirm
                    objectName: "voice.sheet.create_channel_confirm_button"
                    implicitHeight: 36
                    text: qsTr("Save")
                    onClicked: {
                        const name = nameField.text.trim()
                        createDialog.close()
                        if (name.length > 0)
                            root.model.createChannel(name)
                    }
                }
            }
        }
    }
}
