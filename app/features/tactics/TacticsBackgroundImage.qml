import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Tactics

// The picture behind a background reference, as the cubit resolved it: a built-in picture or an
// https picture fitted inside, else the neutral placeholder with its caption. A picture that
// does not load shows the placeholder too.
Item {
    id: root

    /// A `tacticsPicture`.
    property var picture
    readonly property bool hasPicture: root.picture.kind === TacticsKinds.BuiltIn
                                       || root.picture.kind === TacticsKinds.Url

    Rectangle {
        objectName: "tactics.background.placeholder"
        anchors.fill: parent
        visible: !root.hasPicture || image.status === Image.Error || image.status === Image.Null
        color: root.Theme.current.surfaceVariant
        border.width: 1
        border.color: root.Theme.current.outline

        Column {
            anchors.centerIn: parent
            spacing: 6
            MdiIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                codePoint: 0xF02C1
                size: Math.max(16, Math.min(root.width, root.height) / 6)
                color: root.Theme.current.onSurfaceVariant
            }
            AppLabel {
                anchors.horizontalCenter: parent.horizontalCenter
                visible: text.length > 0
                text: root.picture.caption
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: Math.max(11, Math.min(root.width, root.height) / 24)
            }
        }
    }
    Image {
        id: image
        objectName: "tactics.background.image"
        anchors.fill: parent
        visible: root.hasPicture && status === Image.Ready
        source: root.hasPicture ? root.picture.source : ""
        fillMode: Image.PreserveAspectFit
        asynchronous: root.picture.kind === TacticsKinds.Url
        cache: false
        // Decoded at the size shown, up to the board's: small previews keep their thin lines.
        sourceSize.width: Math.max(1, Math.min(1600, Math.ceil(root.width)))
        sourceSize.height: Math.max(1, Math.min(1040, Math.ceil(root.height)))
    }
    BusyIndicator {
        anchors.centerIn: parent
        running: root.picture.kind === TacticsKinds.Url && image.status === Image.Loading
        visible: running
    }
}
