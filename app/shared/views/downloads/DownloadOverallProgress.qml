import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// A session download's overall progress: the status and the percentage, the bar on a white
// (light theme) or black (dark theme) track, and the pills below. Dimmed while the download is
// off or its files are being deleted.
ColumnLayout {
    id: root

    required property SessionDownloadDialogModel model
    /// The keys of the status and percentage labels are this followed by ".status"/".percent".
    required property string keyPrefix

    spacing: 6

    RowLayout {
        Layout.fillWidth: true
        AppLabel {
            objectName: root.keyPrefix + ".status"
            Layout.fillWidth: true
            text: root.model ? root.model.statusText : ""
            color: root.model && !root.model.dimmed ? root.Theme.current.onSurface : root.Theme.current.mutedIcon
            font.pixelSize: 12
            elide: Text.ElideRight
        }
        AppLabel {
            objectName: root.keyPrefix + ".percent"
            text: root.model ? root.model.percentText : ""
            color: root.model && !root.model.dimmed ? root.Theme.current.onSurface : root.Theme.current.mutedIcon
            font.pixelSize: 12
        }
    }
    Rectangle {
        objectName: root.keyPrefix + ".bar"
        Layout.fillWidth: true
        implicitHeight: 4
        radius: 2
        color: root.Theme.current.dark ? "black" : "white"
        border.width: root.Theme.current.dark ? 0 : 1
        border.color: root.Theme.current.outline
        Rectangle {
            width: parent.width * Math.max(0, Math.min(1, root.model ? root.model.fraction : 0))
            height: parent.height
            radius: 2
            color: root.model ? root.model.barColor : root.Theme.current.idleIndicator
        }
    }
    DownloadProgressPills {
        Layout.fillWidth: true
        pills: root.model ? root.model.pills : null
    }
}
