import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Entity

// The upload indicator followed by the download indicator of one session card.
Row {
    id: root

    required property SessionTransferModel transfer

    function roleColor(role) {
        switch (role) {
        case "primary": return root.Theme.current.primary;
        case "tertiary": return root.Theme.current.tertiary;
        case "error": return root.Theme.current.error;
        case "orange": return root.Theme.current.transferWaiting;
        case "strong": return root.Theme.current.dark ? "white" : "black";
        default: return root.Theme.current.idleIndicator;
        }
    }

    spacing: 2

    Item {
        objectName: "session.upload_indicator." + root.transfer.sessionId
        readonly property var indicator: root.transfer.uploadIndicator
        width: indicator.shown ? 20 : 0
        height: indicator.shown ? 20 : 0
        TransferRing {
            visible: parent.indicator.shown && parent.indicator.phase !== SessionTransferModel.Error
            value: parent.indicator.progress !== undefined ? parent.indicator.progress : -1
            ringColor: root.roleColor(parent.indicator.color)
            codePoint: parent.indicator.icon !== undefined ? parent.indicator.icon : 0
        }
        MdiIcon {
            anchors.centerIn: parent
            visible: parent.indicator.phase === SessionTransferModel.Error
            codePoint: parent.indicator.icon !== undefined ? parent.indicator.icon : 0
            size: 16
            color: root.Theme.current.error
        }
        ToolTip.visible: hover.hovered && indicator.shown
        ToolTip.text: indicator.tooltip !== undefined ? indicator.tooltip : ""
        HoverHandler {
            id: hover
        }
    }
    Item {
        objectName: "session.download_indicator." + root.transfer.sessionId
        readonly property var indicator: root.transfer.downloadIndicator
        readonly property string kind: indicator.kind
        visible: kind !== "none"
        width: kind === "none" ? 0 : 22
        height: 20
        TransferRing {
            x: 2
            visible: parent.kind === "ring"
            value: parent.indicator.progress !== undefined ? parent.indicator.progress : -1
            ringColor: parent.indicator.ringColor !== undefined ? parent.indicator.ringColor : "grey"
            codePoint: parent.indicator.icon !== undefined ? parent.indicator.icon : 0
            iconColor: root.roleColor(parent.indicator.iconColor)
        }
        MdiIcon {
            x: 2
            anchors.verticalCenter: parent.verticalCenter
            visible: parent.kind === "unavailable" || parent.kind === "waiting"
            codePoint: parent.indicator.icon !== undefined ? parent.indicator.icon : 0
            size: parent.kind === "unavailable" ? 18 : 16
            color: root.roleColor(parent.indicator.iconColor)
        }
    }
}
