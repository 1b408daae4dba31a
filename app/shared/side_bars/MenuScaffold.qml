pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The standard layout of a side-bar panel: a title row 30 high with the panel's actions at its
// end, a separator, then the panel's content filling the rest.
Item {
    id: root

    required property string title
    /// Compact icon buttons for the title row.
    property alias actions: actionRow.data
    default property alias content: body.data

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        RowLayout {
            Layout.fillWidth: true
            Layout.preferredHeight: 30
            Layout.leftMargin: 12
            Layout.rightMargin: 4
            spacing: 4

            AppLabel {
                objectName: "shared.menu_scaffold.title"
                Layout.fillWidth: true
                text: root.title
                elide: Text.ElideRight
                maximumLineCount: 1
                font.bold: true
                font.pixelSize: 15
                color: root.Theme.current.onSurface
            }
            Row {
                id: actionRow
                spacing: 2
            }
        }
        MenuPanelSeparator {
            Layout.fillWidth: true
        }
        Item {
            id: body
            Layout.fillWidth: true
            Layout.fillHeight: true
        }
    }
}
