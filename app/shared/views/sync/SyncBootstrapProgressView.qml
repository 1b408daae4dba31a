import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The first-sync screen's progress: a bar, indeterminate until the changes are counted, and the
// sentence below it.
ColumnLayout {
    id: root

    required property SyncProgressIndicator sync

    objectName: "shared.sync_bootstrap.progress"
    spacing: 10

    // Drawn here rather than with the Controls bar: the style's bar keeps a texture of its
    // indeterminate stripes that Qt 6.4 does not free with its window.
    Rectangle {
        id: track
        Layout.fillWidth: true
        implicitHeight: 4
        radius: 2
        clip: true
        color: Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b, 0.2)

        Rectangle {
            id: fill
            readonly property bool indeterminate: root.sync.fraction < 0
            property real sweep: 0
            x: fill.indeterminate ? (track.width + fill.width) * fill.sweep - fill.width : 0
            width: fill.indeterminate ? track.width * 0.3 : track.width * Math.max(0, root.sync.fraction)
            height: track.height
            radius: 2
            color: root.Theme.current.primary

            NumberAnimation on sweep {
                running: fill.indeterminate && root.visible
                from: 0
                to: 1
                duration: 1400
                loops: Animation.Infinite
            }
        }
    }
    AppLabel {
        objectName: "shared.sync_bootstrap.progress.text"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.sync.text
        font.pixelSize: 12
        color: root.Theme.current.onSurfaceVariant
    }
}
