pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// The voice channels of the session while the user is in none: who is in each and who speaks,
// joining, and creating a channel for those who may.
MenuScaffold {
    id: root

    required property VoicePanelModel model
    readonly property VoiceChannelsCubit list: root.model ? root.model.channels : null
    readonly property string status: root.list ? root.list.status : "loading"

    objectName: "voice.sheet"
    title: qsTr("Intercom")

    actions: Rectangle {
        anchors.verticalCenter: parent ? parent.verticalCenter : undefined
        width: beta.implicitWidth + 12
        height: 18
        radius: 9
        color: Qt.rgba(root.theme.warning.r, root.theme.warning.g, root.theme.warning.b, 0.18)
        Label {
            id: beta
            objectName: "voice.sheet.beta_chip"
            anchors.centerIn: parent
            text: "BETA"
            font.pixelSize: 10
            font.bold: true
            color: root.theme.warning
        }
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 10

        Label {
            objectName: "voice.sheet.hint"
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("Zavro Box WiFi only · headphones recommended")
            font.pixelSize: 12
            color: root.theme.onSurfaceVariant
        }
        Label {
            objectName: "voice.sheet.loading"
            visible: root.status === "loading"
            Layout.fillWidth: true
            Layout.topMargin: 24
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("Loading channels…")
            font.pixelSize: 12
            color: root.theme.onSurfaceVariant
        }
        Label {
            objectName: "voice.sheet.failed"
            visible: root.status === "failed"
            Layout.fillWidth: true
            Layout.topMargin: 24
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Could not load channels")
            font.pixelSize: 13
            color: root.theme.error
        }
        Flickable {
            visible: root.status === "loaded"
            Layout.fillWidth: true
            Layout.fillHeight: true
            clip: true
            contentHeight: cards.implicitHeight
            Column {
                id: cards
                width: parent.width
                spacing: 8
                Repeater {
                    model: root.list ? root.list.channels : []
                    delegate: Rectangle {
                        id: card
                        required property var modelData
                        objectName: "voice.sheet.channel_card." + card.modelData.channelId
                        width: cards.width
                        implicitHeight: cardColumn.implicitHeight + 20
                        radius: 12
                        color: root.theme.surfaceVariant
                        border.color: root.theme.cardBorder
                        ColumnLayout {
                            id: cardColumn
                            anchors.fill: parent
                            anchors.margins: 10
                            spacing: 8
                            RowLayout {
                                Layout.fillWidth: true
                                Label {
                                    Layout.fillWidth: true
                                    elide: Text.ElideRight
                                    text: card.modelData.name
                                    font.pixelSize: 14
                                    font.bold: true
                                    color: root.theme.onSurface
                                }
                                Label {
                                    objectName: "voice.sheet.member_count." + card.modelData.channelId
                                    text: card.modelData.memberCount === 0 ? qsTr("empty")
                                        : card.modelData.memberCount === 1 ? qsTr("1 in channel")
                                        : qsTr("%n in channel", "", card.modelData.memberCount)
                                    font.pixelSize: 12
                                    color: root.theme.onSurfaceVariant
                                }
                            }
                            RowLayout {
                                visible: card.modelData.memberCount > 0
                                Layout.fillWidth: true
                                spacing: 10
                                VoiceMemberAvatars {
                                    theme: root.theme
                                    members: card.modelData.members
                                }
                                Label {
                                    objectName: "voice.sheet.speaking." + card.modelData.channelId
                                    Layout.fillWidth: true
                                    visible: card.modelData.speakingName.length > 0
                                    elide: Text.ElideRight
                                    text: qsTr("%1 is speaking…").arg(card.modelData.speakingName)
                                    font.pixelSize: 12
                                    font.weight: Font.DemiBold
                                    color: root.theme.successOutline
                                }
                            }
                            AppButton {
                                objectName: "voice.sheet.join_button." + card.modelData.channelId
                                Layout.fillWidth: true
                                theme: root.theme
                                variant: "tonal"
                                implicitHeight: 36
                                text: qsTr("Join")
                                onClicked: root.model.join(card.modelData.channelId, card.modelData.name)
                            }
                        }
                    }
                }
                AppButton {
                    objectName: "voice.sheet.create_channel_button"
                    visible: root.model && root.model.canCreate
                    width: cards.width
                    theme: root.theme
                    variant: "outlined"
                    implicitHeight: 36
                    text: "+  " + qsTr("Create channel")
                    onClicked: {
                        nameField.text = ""
                        createDialog.open()
                    }
                }
            }
        }
    }

    Dialog {
        id: createDialog
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        width: 320
        title: qsTr("New channel")
        onOpened: nameField.forceActiveFocus()
        contentItem: ColumnLayout {
            objectName: "voice.sheet.create_dialog"
            spacing: 12
            TextField {
                id: nameField
                objectName: "voice.sheet.create_channel_name_field"
                Layout.fillWidth: true
                placeholderText: qsTr("Channel name")
                maximumLength: 60
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                spacing: 8
                AppButton {
                    objectName: "voice.sheet.create_channel_cancel_button"
                    theme: root.theme
                    variant: "text"
                    text: qsTr("Cancel")
                    onClicked: createDialog.close()
                }
                AppButton {
                    objectName: "voice.sheet.create_channel_confirm_button"
                    theme: root.theme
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
