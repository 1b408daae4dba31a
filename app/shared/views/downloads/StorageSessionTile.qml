import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// One session of the storage budget sheet: a dense checkbox row with the title on one line and
// the recording day and size below.
ItemDelegate {
    id: root

    // The session's row of the sheet's `sessions`.
    required property string sessionId
    required property string title
    required property string subtitle
    required property bool selected

    signal ticked(string sessionId, bool value)

    objectName: "settings.storage_full_sheet.session_tile." + root.sessionId
    implicitHeight: 48
    padding: 4
    onClicked: root.ticked(root.sessionId, !root.selected)

    contentItem: RowLayout {
        spacing: 8
        AppCheckBox {
            objectName: root.objectName + ".checkbox"
            checked: root.selected
            enabled: root.enabled
            onToggled: {
                checked = Qt.binding(() => root.selected);
                root.ticked(root.sessionId, !root.selected);
            }
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 1
            AppLabel {
                Layout.fillWidth: true
                text: root.title
                elide: Text.ElideRight
                maximumLineCount: 1
                color: root.Theme.current.onSurface
            }
            AppLabel {
                Layout.fillWidth: true
                text: root.subtitle
                elide: Text.ElideRight
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
            }
        }
    }
}
