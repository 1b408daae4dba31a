pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Sharing

// What has been shared from one session: shares still on their way to the cloud, the shares the
// cloud knows (opened how often, until when, revoked, paused or claimed) with a revoke button for
// the active ones, and the latest copy report of every link to an opposing team's session. It sits
// on top of the share sheet; `show` opens it.
Item {
    id: root

    property SessionShareManagementCubit cubit
    readonly property bool shown: sheet.visible

    function show() {
        sheet.open();
    }

    function audienceLabel(audience) {
        return audience === SharingKinds.OpponentAudience ? qsTr("Share with opponent coach")
                                       : qsTr("Share with viewers");
    }

    function shareSubtitle(row) {
        const parts = [qsTr("Opened %1×").arg(row.openCount)];
        if (row.expiresAt)
            parts.push(qsTr("expires on %1").arg(root.cubit.shortDate(row.expiresAt)));
        else
            parts.push(qsTr("Unlimited"));
        if (row.status === SharingKinds.StatusRevoked)
            parts.push(qsTr("Revoked"));
        if (row.suspendReason.length > 0)
            parts.push(qsTr("Paused — %1").arg(row.suspendReason));
        if (row.claimedBy.length > 0)
            parts.push(qsTr("Claimed by %1").arg(row.claimedBy));
        if (row.activating)
            parts.push(qsTr("Activating …"));
        return parts.join(" · ");
    }

    Popup {
        id: sheet
        parent: Overlay.overlay
        width: parent ? Math.min(560, parent.width) : 560
        // As tall as its rows, up to most of the window.
        height: Math.min(handle.height + heading.height + Math.max(list.contentHeight, 120)
                         + topPadding + bottomPadding + 8, parent ? parent.height * 0.85 : 600)
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        modal: true
        focus: true
        padding: 16
        topPadding: 10
        bottomPadding: 12

        Overlay.modal: Rectangle {
            color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
        }
        background: Rectangle {
            color: root.Theme.current.surface
            radius: 16
            // Square lower corners: the sheet stands on the window's edge.
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 16
                color: root.Theme.current.surface
            }
        }

        Item {
            objectName: "sharing.session_share.manage_sheet"
            anchors.fill: parent

            Rectangle {
                id: handle
                anchors.horizontalCenter: parent.horizontalCenter
                width: 36
                height: 4
                radius: 2
                color: root.Theme.current.outline
            }
            Label {
                id: heading
                anchors.top: handle.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                topPadding: 12
                bottomPadding: 12
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("Manage shared links")
                font.pixelSize: 18
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurface
            }
            Item {
                id: body
                anchors.top: heading.bottom
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom

                BusyIndicator {
                    objectName: "sharing.session_share.manage_loading"
                    anchors.centerIn: parent
                    visible: !root.cubit || root.cubit.loading
                    running: visible
                }
                Label {
                    objectName: "sharing.session_share.manage_failed"
                    anchors.centerIn: parent
                    width: parent.width - 32
                    visible: root.cubit !== null && root.cubit.failed
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("The list could not be loaded. Please try again later.")
                    font.pixelSize: 14
                    color: root.Theme.current.onSurfaceVariant
                }
                Label {
                    objectName: "sharing.session_share.manage_empty"
                    anchors.centerIn: parent
                    visible: root.cubit !== null && root.cubit.empty
                    text: qsTr("No shared links yet.")
                    font.pixelSize: 14
                    color: root.Theme.current.onSurfaceVariant
                }
                ListView {
                    id: list
                    anchors.top: parent.top
                    anchors.left: parent.left
                    anchors.right: parent.right
                    height: Math.min(contentHeight, parent.height)
                    visible: root.cubit !== null && !root.cubit.loading && !root.cubit.failed
                    interactive: contentHeight > height
                    clip: true
                    spacing: 2
                    model: root.cubit ? root.cubit.rows : null
                    delegate: Item {
                        id: tile
                        required property string rowId
                        required property int kind
                        required property string shareId
                        required property string linkId
                        required property int audience
                        required property int status
                        required property int openCount
                        required property var expiresAt
                        required property string suspendReason
                        required property string claimedBy
                        required property bool activating
                        required property bool incoming
                        required property int copied
                        required property int skipped
                        required property int reducerCheck
                        objectName: tile.kind === SharingKinds.CloudShare
                                    ? "sharing.session_share.manage.tile." + tile.shareId
                                    : tile.kind === SharingKinds.LinkReport
                                      ? "sharing.snapshot_report." + tile.linkId
                                      : "sharing.session_share.manage.pending." + tile.rowId
                        width: ListView.view.width
                        height: 60

                        readonly property int glyph: {
                            if (tile.kind === SharingKinds.PendingShare)
                                return tile.status === SharingKinds.StatusRevoked ? 0xF0338
                                     : tile.status === SharingKinds.StatusFailed ? 0xF05D6 : 0xF0167;
                            if (tile.kind === SharingKinds.LinkReport)
                                return tile.incoming ? 0xF0042 : 0xF005C;
                            return tile.audience === SharingKinds.OpponentAudience ? 0xF0F53 : 0xF0208;
                        }
                        readonly property color glyphColor: tile.kind === SharingKinds.PendingShare
                                                            && tile.status === SharingKinds.StatusFailed
                                                            ? root.Theme.current.error
                                                            : root.Theme.current.onSurfaceVariant
                        readonly property string title: tile.kind === SharingKinds.LinkReport
                                                        ? (tile.incoming ? qsTr("Imported events")
                                                                             : qsTr("Events shared with opponent"))
                                                        : root.audienceLabel(tile.audience)
                        readonly property string subtitle: {
                            if (tile.kind === SharingKinds.PendingShare)
                                return tile.status === SharingKinds.StatusRevoked ? qsTr("Revoked")
                                     : tile.status === SharingKinds.StatusFailed ? qsTr("Activation failed")
                                     : qsTr("Activating …");
                            if (tile.kind === SharingKinds.LinkReport)
                                return qsTr("%1 copied, %2 skipped").arg(tile.copied)
                                                                     .arg(tile.skipped);
                            return root.shareSubtitle(tile);
                        }

                        MdiIcon {
                            id: leading
                            anchors.left: parent.left
                            anchors.leftMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            codePoint: tile.glyph
                            size: 24
                            color: tile.glyphColor
                        }
                        Column {
                            anchors.left: leading.right
                            anchors.leftMargin: 16
                            anchors.right: trailing.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            spacing: 2
                            AppLabel {
                                width: parent.width
                                elide: Text.ElideRight
                                text: tile.title
                                font.pixelSize: 15
                                color: root.Theme.current.onSurface
                            }
                            AppLabel {
                                width: parent.width
                                elide: Text.ElideRight
                                text: tile.subtitle
                                font.pixelSize: 12
                                color: root.Theme.current.onSurfaceVariant
                            }
                        }
                        Item {
                            id: trailing
                            anchors.right: parent.right
                            anchors.verticalCenter: parent.verticalCenter
                            width: 40
                            height: 40

                            ToolButton {
                                id: revokeButton
                                objectName: "sharing.session_share.manage.revoke." + tile.shareId
                                anchors.fill: parent
                                visible: tile.kind === SharingKinds.CloudShare && tile.status === SharingKinds.StatusActive
                                ToolTip.visible: hovered
                                ToolTip.text: qsTr("Revoke link")
                                contentItem: MdiIcon {
                                    codePoint: 0xF0338
                                    size: 22
                                    color: root.Theme.current.onSurfaceVariant
                                }
                                onClicked: confirm.ask(tile.shareId)
                            }
                            MdiIcon {
                                id: check
                                anchors.centerIn: parent
                                visible: tile.kind === SharingKinds.LinkReport
                                codePoint: tile.reducerCheck === SharingKinds.CheckEquivalent ? 0xF0791
                                         : tile.reducerCheck === SharingKinds.CheckDivergent ? 0xF0026 : 0xF051F
                                size: 22
                                color: tile.reducerCheck === SharingKinds.CheckEquivalent ? root.Theme.current.primary
                                     : tile.reducerCheck === SharingKinds.CheckDivergent ? root.Theme.current.error
                                     : root.Theme.current.mutedIcon
                                HoverHandler {
                                    id: checkHover
                                }
                                ToolTip.visible: checkHover.hovered
                                ToolTip.text: tile.reducerCheck === SharingKinds.CheckEquivalent
                                              ? qsTr("Score verified — matches the source")
                                              : tile.reducerCheck === SharingKinds.CheckDivergent
                                                ? qsTr("Score differs from the source")
                                                : qsTr("Transfer in progress")
                            }
                        }
                    }
                }
            }
        }
    }

    ThemedDialog {
        id: confirm
        objectName: "sharing.session_share.revoke_dialog"
        property string shareId

        function ask(id) {
            confirm.shareId = id;
            confirm.open();
        }

        title: qsTr("Revoke link")
        Label {
            width: confirm.availableWidth
            wrapMode: Text.WordWrap
            text: qsTr("The link will stop working. Content that has already been loaded stays with the recipient — a revoke is not a recall.")
            font.pixelSize: 14
            color: root.Theme.current.onSurfaceVariant
        }
        rejectText: qsTr("Cancel")
        rejectKey: "sharing.session_share.revoke_cancel_button"
        acceptText: qsTr("Revoke link")
        acceptKey: "sharing.session_share.revoke_confirm_button"
        danger: true
        onAccepted: if (root.cubit && confirm.shareId.length > 0) root.cubit.revokeShare(confirm.shareId)
    }
}
