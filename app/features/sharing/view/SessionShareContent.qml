pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Sharing

// The share content of one session: who to share with (the opposing coach, with or without this
// app at the pitch, or viewers), the link's QR code with its badge, share and copy, or the
// offline code for the opposing coach's app; the scan button, the session's borrowed live
// streams and the way to the shared links. Children given to it (the workspace's release
// switches) stand between the code and the actions.
Column {
    id: root

    property SessionShareContentModel model: null
    property bool showTitle: false
    default property alias releaseControls: releaseSlot.data
    // Where a host moves controls it shows here only when this content shows.
    readonly property Item releaseArea: releaseSlot

    readonly property SessionShareSheetCubit cubit: root.model ? root.model.cubit : null
    readonly property bool opponentSelected: root.cubit ? root.cubit.selected === SharingKinds.OpponentAudience : true
    readonly property bool offlineShown: root.cubit ? root.cubit.offlineCodeShown : false
    readonly property int status: root.cubit ? root.cubit.shareStatus : SessionShareSheetCubit.ShareStatus.None

    function blockerText(blocker: int): string {
        switch (blocker) {
        case SharingKinds.BoxNotConnected:
            return qsTr("No Zavro Box connected. Connect to the box at the pitch to show this code.");
        case SharingKinds.NoGuestWifi:
            return qsTr("This box has no guest WiFi yet. Use „Without app“ in the meantime.");
        case SharingKinds.NoSigningKey:
            return qsTr("This device needs to be online once before it can create opponent codes.");
        default:
            return qsTr("Could not create link");
        }
    }

    objectName: "sharing.session_share.content"
    spacing: 14
    width: parent ? Math.min(480, parent.width) : 480

    Label {
        visible: root.showTitle
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        text: qsTr("Share session")
        font.pixelSize: 20
        font.weight: Font.DemiBold
        color: root.Theme.current.onSurface
    }

    // Who to share with.
    Rectangle {
        width: parent.width
        height: audiences.implicitHeight + 8
        radius: 14
        color: "transparent"
        border.color: root.Theme.current.outline
        border.width: 1
        Column {
            id: audiences
            x: 4
            y: 4
            width: parent.width - 8
            spacing: 4
            Repeater {
                model: [
                    { key: "opponent", objectName: "sharing.session_share.opponent_segment", kind: SharingKinds.OpponentAudience, label: qsTr("Opponent coach"), icon: 0xF0013 },
                    { key: "viewer", objectName: "sharing.session_share.viewer_segment", kind: SharingKinds.ViewerAudience, label: qsTr("Viewers"), icon: 0xF06D0 }
                ]
                Rectangle {
                    id: option
                    required property var modelData
                    readonly property bool chosen: root.cubit !== null
                                                   && root.cubit.selected === option.modelData.kind
                    objectName: option.modelData.objectName
                    width: audiences.width
                    height: 48
                    radius: 10
                    color: option.chosen ? root.Theme.current.primary
                                         : (optionTap.containsMouse ? root.Theme.current.surfaceVariant
                                                                    : "transparent")
                    Behavior on color {
                        ColorAnimation {
                            duration: 200
                        }
                    }
                    MouseArea {
                        id: optionTap
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.cubit.selectAudience(option.modelData.kind)
                    }
                    MdiIcon {
                        id: optionIcon
                        anchors.left: parent.left
                        anchors.leftMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: option.modelData.icon
                        size: 22
                        color: option.chosen ? "white" : root.Theme.current.onSurfaceVariant
                    }
                    AppLabel {
                        anchors.left: optionIcon.right
                        anchors.leftMargin: 12
                        anchors.verticalCenter: parent.verticalCenter
                        text: option.modelData.label
                        font.pixelSize: 15
                        font.weight: option.chosen ? Font.Bold : Font.Normal
                        color: option.chosen ? "white" : root.Theme.current.onSurface
                    }
                    MdiIcon {
                        visible: option.chosen
                        anchors.right: parent.right
                        anchors.rightMargin: 14
                        anchors.verticalCenter: parent.verticalCenter
                        codePoint: 0xF012C // check
                        size: 20
                        color: "white"
                    }
                }
            }
        }
    }

    // With or without this app at the pitch, and the scanner for the other coach's code.
    Column {
        visible: root.opponentSelected
        width: parent.width
        spacing: 10
        Row {
            id: modes
            // Both chips are as tall as the taller label needs in bold, so choosing one moves
            // nothing; a label wider than its half wraps instead of running over the border.
            readonly property real labelHeight: Math.max(modes.measuredHeight(0), modes.measuredHeight(1))
            function measuredHeight(index) {
                const chip = modeChips.count > index ? modeChips.itemAt(index) : null;
                // To the linter a Repeater's item is a plain Item; it is one of the chips below.
                return chip ? chip.labelHeight : 0; // qmllint disable type
            }
            width: parent.width
            spacing: 8
            Repeater {
                id: modeChips
                model: [
                    { key: "with_app", objectName: "sharing.session_share.mode_with_app_segment", kind: SharingKinds.WithApp, label: qsTr("With Zavro app") },
                    { key: "without_app", objectName: "sharing.session_share.mode_without_app_segment", kind: SharingKinds.WithoutApp, label: qsTr("Without app") }
                ]
                Rectangle {
                    id: chip
                    required property var modelData
                    readonly property bool chosen: root.cubit !== null
                                                   && root.cubit.opponentMode === chip.modelData.kind
                    readonly property real labelHeight: measure.implicitHeight
                    objectName: chip.modelData.objectName
                    width: (modes.width - modes.spacing) / 2
                    height: Math.max(38, modes.labelHeight + 16)
                    radius: Math.min(19, height / 2)
                    color: chip.chosen ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                                                 root.Theme.current.primary.b, 0.16)
                                       : "transparent"
                    border.width: chip.chosen ? 0 : 1
                    border.color: root.Theme.current.outline
                    Behavior on color {
                        ColorAnimation {
                            duration: 200
                        }
                    }
                    // The label's size in bold, whether chosen or not.
                    AppLabel {
                        id: measure
                        visible: false
                        width: chipLabel.width
                        text: chip.modelData.label
                        font.pixelSize: 14
                        font.weight: Font.Bold
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                    }
                    AppLabel {
                        id: chipLabel
                        objectName: "sharing.session_share.mode_" + chip.modelData.key + "_label"
                        anchors.centerIn: parent
                        width: chip.width - 24
                        text: chip.modelData.label
                        font.pixelSize: 14
                        font.weight: chip.chosen ? Font.Bold : Font.Normal
                        wrapMode: Text.WordWrap
                        horizontalAlignment: Text.AlignHCenter
                        color: chip.chosen ? root.Theme.current.primary : root.Theme.current.onSurface
                    }
                    MouseArea {
                        anchors.fill: parent
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.cubit.selectMode(chip.modelData.kind)
                    }
                }
            }
        }
        AppButton {
            objectName: "sharing.guest.scan_button"
            variant: AppButton.Outlined
            width: parent.width
            codePoint: 0xF0433 // qrcode-scan
            text: qsTr("Scan opponent code")
            onClicked: {
                root.model.openGuestJoin();
                guestJoin.open();
            }
        }
    }

    AppLabel {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        color: root.Theme.current.onSurfaceVariant
        text: root.offlineShown
              ? qsTr("The opposing coach scans from their own session — and sees the match live straight away, with no internet at all.")
              : (root.opponentSelected
                 ? qsTr("The opposing team's coach can claim the match for their team.")
                 : qsTr("Parents and fans can watch the video — no account needed."))
    }

    // The body of what is selected; its height follows the body shown.
    Item {
        id: body
        width: parent.width
        height: root.offlineShown ? localBody.height : slotBody.height
        clip: true
        Behavior on height {
            NumberAnimation {
                duration: 200
                easing.type: Easing.OutCubic
            }
        }

        // The link of the selected audience.
        Item {
            id: slotBody
            readonly property int phase: root.cubit ? root.cubit.slotPhase : SessionShareSheetCubit.SlotPhase.Idle
            visible: !root.offlineShown
            width: parent.width
            height: slotBody.phase === SessionShareSheetCubit.SlotPhase.Idle ? 0
                    : (slotBody.phase === SessionShareSheetCubit.SlotPhase.Ready ? readyBody.implicitHeight : 204)

            Column {
                visible: slotBody.phase === SessionShareSheetCubit.SlotPhase.Creating
                anchors.centerIn: parent
                spacing: 10
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: parent.visible
                    palette.dark: root.Theme.current.primary
                    palette.text: root.Theme.current.primary
                }
                Label {
                    text: qsTr("Creating link…")
                    font.pixelSize: 12
                    color: root.Theme.current.onSurfaceVariant
                }
            }
            Column {
                objectName: "sharing.session_share.create_failed"
                visible: slotBody.phase === SessionShareSheetCubit.SlotPhase.Failed
                anchors.centerIn: parent
                spacing: 8
                MdiIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    codePoint: 0xF05D6 // alert-circle-outline
                    size: 36
                    color: root.Theme.current.error
                }
                Label {
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: qsTr("Could not create link")
                    color: root.Theme.current.onSurface
                }
                AppLabel {
                    objectName: "sharing.session_share.create_failed_hint"
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: Math.min(implicitWidth, slotBody.width - 32)
                    visible: text !== ""
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: root.cubit ? root.cubit.slotFailureHint : ""
                    font.pixelSize: 12
                    color: root.Theme.current.onSurfaceVariant
                }
            }
            Column {
                id: readyBody
                visible: slotBody.phase === SessionShareSheetCubit.SlotPhase.Ready
                width: parent.width
                spacing: 10
                SessionShareQrCode {
                    objectName: "sharing.session_share.url_qr"
                    visible: root.status === SessionShareSheetCubit.ShareStatus.None || root.status === SessionShareSheetCubit.ShareStatus.Pending
                             || root.status === SessionShareSheetCubit.ShareStatus.Registered
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.cubit ? root.cubit.slotUrl : ""
                }
                Label {
                    visible: root.status === SessionShareSheetCubit.ShareStatus.Failed
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: qsTr("Could not create link")
                    color: root.Theme.current.onSurface
                }
                Label {
                    objectName: "sharing.session_share.activation_failed_hint"
                    visible: root.status === SessionShareSheetCubit.ShareStatus.Failed
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("The Zavro cloud did not activate this link, so it does not open. Close this window and share again to get a new link.")
                    font.pixelSize: 12
                    color: root.Theme.current.onSurfaceVariant
                }
                Rectangle {
                    id: badge
                    readonly property color tint: root.status === SessionShareSheetCubit.ShareStatus.Failed ? root.Theme.current.error
                                                  : (root.status === SessionShareSheetCubit.ShareStatus.Pending ? root.Theme.current.tertiary
                                                                               : root.Theme.current.onSurfaceVariant)
                    objectName: "sharing.session_share.status_badge"
                    visible: root.status === SessionShareSheetCubit.ShareStatus.Pending || root.status === SessionShareSheetCubit.ShareStatus.Failed
                             || root.status === SessionShareSheetCubit.ShareStatus.Revoked
                    anchors.horizontalCenter: parent.horizontalCenter
                    width: badgeRow.implicitWidth + 20
                    height: 28
                    radius: 14
                    color: Qt.rgba(badge.tint.r, badge.tint.g, badge.tint.b, 0.14)
                    Row {
                        id: badgeRow
                        anchors.centerIn: parent
                        spacing: 6
                        MdiIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            codePoint: root.status === SessionShareSheetCubit.ShareStatus.Failed ? 0xF05D6
                                       : (root.status === SessionShareSheetCubit.ShareStatus.Pending ? 0xF0B7E : 0xF0338)
                            size: 16
                            color: badge.tint
                        }
                        AppLabel {
                            anchors.verticalCenter: parent.verticalCenter
                            text: root.status === SessionShareSheetCubit.ShareStatus.Failed ? qsTr("Activation failed")
                                  : (root.status === SessionShareSheetCubit.ShareStatus.Pending ? qsTr("Activating …")
                                                               : qsTr("Revoked"))
                            font.pixelSize: 12
                            font.weight: Font.DemiBold
                            color: badge.tint
                        }
                    }
                }
            }
        }

        // The offline code for the opposing coach's app.
        Item {
            id: localBody
            readonly property int phase: root.cubit ? root.cubit.localPhase : SessionShareSheetCubit.SlotPhase.Idle
            visible: root.offlineShown
            width: parent.width
            height: localBody.phase === SessionShareSheetCubit.SlotPhase.Ready ? localReady.implicitHeight : 204

            Column {
                visible: localBody.phase === SessionShareSheetCubit.SlotPhase.Idle || localBody.phase === SessionShareSheetCubit.SlotPhase.Creating
                anchors.centerIn: parent
                spacing: 10
                BusyIndicator {
                    anchors.horizontalCenter: parent.horizontalCenter
                    running: parent.visible
                    palette.dark: root.Theme.current.primary
                    palette.text: root.Theme.current.primary
                }
                Label {
                    text: qsTr("Preparing the code…")
                    font.pixelSize: 12
                    color: root.Theme.current.onSurfaceVariant
                }
            }
            Column {
                objectName: "sharing.session_share.local_blocked." + (root.cubit ? root.cubit.localBlockerId
                                                                                  : "unknown")
                visible: localBody.phase === SessionShareSheetCubit.SlotPhase.Failed
                anchors.centerIn: parent
                width: parent.width - 32
                spacing: 10
                MdiIcon {
                    anchors.horizontalCenter: parent.horizontalCenter
                    codePoint: 0xF02FD // information-outline
                    size: 36
                    color: root.Theme.current.onSurfaceVariant
                }
                AppLabel {
                    objectName: "sharing.session_share.local_blocked_text"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: root.blockerText(root.cubit ? root.cubit.localBlocker : SharingKinds.OtherBlocker)
                    color: root.Theme.current.onSurface
                }
            }
            Column {
                id: localReady
                visible: localBody.phase === SessionShareSheetCubit.SlotPhase.Ready
                width: parent.width
                spacing: 10
                SessionShareQrCode {
                    objectName: "sharing.session_share.local_qr"
                    anchors.horizontalCenter: parent.horizontalCenter
                    text: root.cubit ? root.cubit.localText : ""
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("Readable only by the Zavro app. Hold the code into the other coach's app.")
                    font.pixelSize: 12
                    color: root.Theme.current.onSurfaceVariant
                }
            }
        }
    }

    Column {
        id: releaseSlot
        width: parent.width
        spacing: 6
        visible: children.length > 0
    }

    Column {
        visible: !root.offlineShown
        width: parent.width
        spacing: 8
        AppButton {
            objectName: "sharing.session_share.system_share_button"
            width: parent.width
            enabled: root.cubit ? root.cubit.actionsEnabled : false
            codePoint: 0xF0497 // share-variant
            text: qsTr("Share")
            onClicked: root.model.shareLink(root.cubit.slotUrl)
        }
        AppButton {
            objectName: "sharing.session_share.copy_button"
            variant: AppButton.Outlined
            width: parent.width
            enabled: root.cubit ? root.cubit.actionsEnabled : false
            codePoint: 0xF018F // content-copy
            text: qsTr("Copy")
            onClicked: root.model.copyLink(root.cubit.slotUrl)
        }
    }

    GuestLiveTiles {
        width: parent.width
        cubit: root.model ? root.model.guestLive : null
        canPlay: root.model ? root.model.canPlayGuest : false
        onPlay: tileId => root.model.playGuest(tileId)
    }

    AppButton {
        objectName: "sharing.session_share.manage_button"
        anchors.horizontalCenter: parent.horizontalCenter
        variant: AppButton.Text
        codePoint: 0xF0339 // link-variant
        text: qsTr("Manage shared links")
        onClicked: {
            root.model.openManagement();
            management.show();
        }
    }

    SessionShareManagementSheet {
        id: management
        width: 0
        height: 0
        cubit: root.model ? root.model.management : null
    }

    GuestJoinSheet {
        id: guestJoin
        model: root.model ? root.model.guestJoin : null
        onDismissed: if (root.model) root.model.closeGuestJoin()
    }
}
