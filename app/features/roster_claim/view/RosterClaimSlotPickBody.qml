pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RosterClaim

// The free slots of the team to pick from; without free slots the invitation to add oneself,
// or the word that the squad is full. Only the layout shown is made, so each key names one item.
Item {
    id: root

    required property RosterClaimCubit cubit
    readonly property int layout: root.cubit.slotPickLayout
    readonly property int hint: root.cubit.selfRegisterHint
    readonly property bool claiming: root.cubit.selectedSlotId.length > 0

    objectName: "roster_claim.slot_pick." + (root.layout === RosterClaimKinds.SlotList ? "list"
                                             : root.layout === RosterClaimKinds.SelfRegisterInvitation
                                               ? "invitation" : "closed")

    function hintText() {
        if (root.hint === RosterClaimKinds.FirstPlayer)
            return qsTr("No squad has been set up for this team yet. Add yourself as the first player.");
        if (root.hint === RosterClaimKinds.JoinsAtOnce)
            return qsTr("Not on the list yet? No stress — add yourself in a few taps. You will join the team immediately.");
        if (root.hint === RosterClaimKinds.CoachApproves)
            return qsTr("Not on the list yet? No stress — add yourself in a few taps. Your coach will approve you afterwards.");
        return qsTr("Your coach has not added you to the squad yet? Then add yourself here.");
    }
    function buttonText() {
        if (root.hint === RosterClaimKinds.FirstPlayer)
            return qsTr("Join as the first player");
        if (root.hint === RosterClaimKinds.JoinsAtOnce || root.hint === RosterClaimKinds.CoachApproves)
            return qsTr("Join the team");
        return qsTr("I am not on the list — add myself");
    }

    // Free slots: the list, and below it the way to add oneself.
    Repeater {
        model: root.layout === RosterClaimKinds.SlotList ? 1 : 0
        Flickable {
            width: root.width
            height: root.height
            contentHeight: list.implicitHeight + 48
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            ColumnLayout {
                id: list
                x: Math.max(24, (parent.width - width) / 2)
                y: 24
                width: Math.min(root.width - 48, 640)
                spacing: 10

                AppLabel {
                    objectName: "roster_claim.slot_pick.title"
                    Layout.fillWidth: true
                    wrapMode: Text.WordWrap
                    text: qsTr("Pick your slot in %1").arg(root.cubit.teamName)
                    color: root.Theme.current.onSurface
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                }
                AppLabel {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 8
                    text: root.cubit.orgName
                    elide: Text.ElideRight
                    color: root.Theme.current.onSurfaceVariant
                    font.pixelSize: 13
                }
                Repeater {
                    model: root.cubit.freeSlots
                    RosterClaimSlotTile {
                        Layout.fillWidth: true
                        claiming: root.claiming
                        claimedId: root.cubit.selectedSlotId
                        onPicked: slotId => root.cubit.pickSlot(slotId)
                    }
                }
                Rectangle {
                    Layout.fillWidth: true
                    Layout.topMargin: 14
                    Layout.bottomMargin: 6
                    visible: root.cubit.selfRegistrationAllowed
                    height: 1
                    color: root.Theme.current.divider
                }
                AppLabel {
                    Layout.fillWidth: true
                    visible: root.cubit.selfRegistrationAllowed
                    wrapMode: Text.WordWrap
                    text: root.hintText()
                    color: root.Theme.current.onSurfaceVariant
                    font.pixelSize: 14
                }
                AppButton {
                    objectName: "roster_claim.self_register.cta"
                    Layout.alignment: Qt.AlignLeft
                    visible: root.cubit.selfRegistrationAllowed
                    enabled: !root.claiming
                    variant: AppButton.Outlined
                    // The button's own width leaves no room for its icon.
                    codePoint: 0xF0014 // account-plus
                    text: root.buttonText()
                    onClicked: root.cubit.beginSelfRegister()
                }
            }
        }
    }

    // No free slot, but the team takes new players.
    Repeater {
        model: root.layout === RosterClaimKinds.SelfRegisterInvitation ? 1 : 0
        Flickable {
            width: root.width
            height: root.height
            contentHeight: Math.max(height, card.height + 48)
            clip: true
            boundsBehavior: Flickable.StopAtBounds

            RosterClaimCard {
                id: card
                objectName: "roster_claim.invitation"
                width: Math.min(root.width - 48, 520)
                height: invitation.implicitHeight + 2 * padding
                x: (root.width - width) / 2
                y: Math.max(24, (root.height - height) / 2)

                ColumnLayout {
                    id: invitation
                    width: card.width - 2 * card.padding
                    spacing: 14

                    RosterClaimHeroIcon {
                        Layout.alignment: Qt.AlignHCenter
                        codePoint: 0xF0849 // account-group
                    }
                    RosterClaimOrgBadge {
                        Layout.alignment: Qt.AlignHCenter
                        maxWidth: invitation.width
                        name: root.cubit.orgName
                    }
                    AppLabel {
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: qsTr("Become part of %1").arg(root.cubit.teamName)
                        color: root.Theme.current.onSurface
                        font.pixelSize: 22
                        font.weight: Font.DemiBold
                    }
                    AppLabel {
                        objectName: "roster_claim.self_register.hint"
                        Layout.fillWidth: true
                        horizontalAlignment: Text.AlignHCenter
                        wrapMode: Text.WordWrap
                        text: root.hintText()
                        color: root.Theme.current.onSurfaceVariant
                        font.pixelSize: 15
                    }
                    AppButton {
                        objectName: "roster_claim.self_register.cta"
                        Layout.alignment: Qt.AlignHCenter
                        Layout.topMargin: 6
                        Layout.minimumWidth: 240
                        codePoint: 0xF0054 // arrow-right
                        text: root.buttonText()
                        onClicked: root.cubit.beginSelfRegister()
                    }
                    Row {
                        Layout.alignment: Qt.AlignHCenter
                        spacing: 6
                        MdiIcon {
                            codePoint: 0xF140B // lightning-bolt
                            size: 16
                            color: root.Theme.current.tertiary
                        }
                        Label {
                            text: qsTr("Done in under a minute")
                            color: root.Theme.current.onSurfaceVariant
                            font.pixelSize: 13
                        }
                    }
                }
            }
        }
    }

    // No free slot and no self registration.
    ColumnLayout {
        objectName: "roster_claim.slot_pick.full"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 440)
        visible: root.layout === RosterClaimKinds.ClaimClosed
        spacing: 14
        MdiIcon {
            Layout.alignment: Qt.AlignHCenter
            codePoint: 0xF0687 // inbox
            size: 56
            color: root.Theme.current.mutedIcon
        }
        AppLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("There are no free slots in %1 right now. Ask your coach.")
                      .arg(root.cubit.teamName)
            color: root.Theme.current.onSurface
            font.pixelSize: 16
        }
    }
}
