import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The selected entity's name, with its origin below when origins are shown, or a prompt when
// the page's entity is not among those listed.
ColumnLayout {
    id: root

    required property bool hasEntity
    required property string name
    /// "org", "recorder" or "" for none.
    required property int originKind
    required property string originText

    spacing: 0

    AppLabel {
        objectName: "shared.entity_selector.label"
        Layout.fillWidth: true
        text: root.hasEntity ? root.name : qsTr("Select Entity")
        font.pixelSize: 15
        font.weight: Font.Medium
        color: root.Theme.current.onSurface
        elide: Text.ElideRight
        maximumLineCount: 1
    }
    RowLayout {
        objectName: "shared.entity_selector.label.origin"
        Layout.fillWidth: true
        visible: root.hasEntity && root.originKind !== EntitySelectorModel.NoOrigin
        spacing: 4

        AppLabel {
            text: root.originKind === EntitySelectorModel.Organisation ? "⚑" : "◉"
            font.pixelSize: 11
            color: root.Theme.current.onSurfaceVariant
        }
        AppLabel {
            Layout.fillWidth: true
            text: root.originText
            font.pixelSize: 12
            color: root.Theme.current.onSurfaceVariant
            elide: Text.ElideRight
            maximumLineCount: 1
        }
    }
}
