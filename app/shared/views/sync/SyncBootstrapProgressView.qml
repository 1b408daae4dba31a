import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// The first-sync screen's progress: a bar, indeterminate until the changes are counted, and the
// sentence below it.
ColumnLayout {
    id: root

    required property AppTheme theme
    required property SyncProgressIndicator sync

    objectName: "shared.sync_bootstrap.progress"
    spacing: 10

    ProgressBar {
        Layout.fillWidth: true
        indeterminate: root.sync.fraction < 0
        value: Math.max(0, root.sync.fraction)
    }
    Label {
        objectName: "shared.sync_bootstrap.progress.text"
        Layout.fillWidth: true
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.Wrap
        text: root.sync.text
        font.pixelSize: 12
        color: root.theme.onSurfaceVariant
    }
}
