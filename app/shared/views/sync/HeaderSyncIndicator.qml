import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A small progress ring in the app bar while the first sync runs.
Item {
    id: root

    required property SyncProgressIndicator sync

    implicitWidth: root.sync.shown ? 20 : 0
    implicitHeight: 20

    ProgressRing {
        objectName: "shared.entity_selector.loading"
        anchors.fill: parent
        visible: root.sync.shown
        value: root.sync.fraction
        color: root.Theme.current.onSurfaceVariant
        ToolTip.visible: hover.hovered
        ToolTip.text: root.sync.tooltip

        HoverHandler {
            id: hover
        }
    }
}
