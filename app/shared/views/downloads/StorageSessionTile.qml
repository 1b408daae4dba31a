import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// One session of the storage budget sheet: a dense checkbox row with the title on one line and
// the recording day and size below.
ItemDelegate {
    id: root

    /// sessionId, title, subtitle, selected.
    required property var row

    signal ticked(string sessionId, bool value)

    objectName: "settings.storage_full_sheet.session_tile." + root.row.sessionId
    implicitHeight: 48
    padding: 4
    onClicked: root.ticked(root.row.sessionId, !root.row.selected)

    contentItem: RowLayout {
        spacing: 8
        AppCheckBox {
            objectName: root.objectName + ".checkbox"
            checked: root.row.selected
            enabled: root.enabled
            onToggled: {
                checked = Qt.binding(() => root.row.selected);
                root.ticked(root.row.sessionId, !root.row.selected);
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            AppLabel {
                Layout.fillWidth: true
                text: root.row.title
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.Theme.current.onSurface
            }
            AppLabel {
                Layout.fillWidth: true
                text: root.row.subtitle
                elide: Text.ElideRight
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
            }
        }
    }
}
