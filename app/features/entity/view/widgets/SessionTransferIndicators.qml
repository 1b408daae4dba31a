import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Entity

// The upload indicator followed by the download indicator of one session card.
Row {
    id: root

    required property SessionTransferModel transfer

    function roleColor(role: int): color {
        switch (role) {
        case EntityKind.Primary: return root.Theme.current.primary;
        case EntityKind.Tertiary: return root.Theme.current.tertiary;
        case EntityKind.Error: return root.Theme.current.error;
        case EntityKind.Orange: return root.Theme.current.transferWaiting;
        case EntityKind.Strong: return root.Theme.current.dark ? "white" : "black";
        default: return root.Theme.current.idleIndicator;
        }
    }

    spacing: 2

    Item {
        id: upload
        objectName: "session.upload_indicator." + root.transfer.sessionId
        readonly property uploadIndicatorFigure indicator: root.transfer.uploadIndicator
        width: upload.indicator.shown ? 20 : 0
        height: upload.indicator.shown ? 20 : 0
        TransferRing {
            visible: upload.indicator.shown && upload.indicator.phase !== SessionTransferModel.Error
            value: upload.indicator.progress
            ringColor: root.roleColor(upload.indicator.color)
            codePoint: upload.indicator.icon
        }
        MdiIcon {
            anchors.centerIn: parent
            visible: upload.indicator.shown && upload.indicator.phase === SessionTransferModel.Error
            codePoint: upload.indicator.icon
            size: 16
            color: root.Theme.current.error
        }
        ToolTip.visible: hover.hovered && upload.indicator.shown
        ToolTip.text: upload.indicator.tooltip
        HoverHandler {
            id: hover
        }
    }
    Item {
        id: download
        objectName: "session.download_indicator." + root.transfer.sessionId
        readonly property downloadIndicatorFigure indicator: root.transfer.downloadIndicator
        readonly property int kind: download.indicator.kind
        visible: download.kind !== EntityKind.NoDownload
        width: download.kind === EntityKind.NoDownload ? 0 : 22
        height: 20
        TransferRing {
            x: 2
            visible: download.kind === EntityKind.Ring
            value: download.indicator.progress
            ringColor: download.indicator.ringColor.valid ? download.indicator.ringColor : "grey"
            codePoint: download.indicator.icon
            iconColor: root.roleColor(download.indicator.iconColor)
        }
        MdiIcon {
            x: 2
            anchors.verticalCenter: parent.verticalCenter
            visible: download.kind === EntityKind.Unavailable || download.kind === EntityKind.Waiting
            codePoint: download.indicator.icon
            size: download.kind === EntityKind.Unavailable ? 18 : 16
            color: root.roleColor(download.indicator.iconColor)
        }
    }
}
