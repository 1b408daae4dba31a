import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// A collection in the team page's grid: its type's icon at the top, its title at the bottom
// with the type below it and, when the collection is released to players, the players' icon.
// The whole card opens the collection.
ActionCard {
    id: root

    property string title: ""
    property bool dynamic: false
    property bool released: false

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        spacing: 4
        MdiIcon {
            objectName: "entity.grid.collection_card.type_icon"
            codePoint: root.dynamic ? 0xF0674 : 0xF0411 // creation / playlist-play
            size: 30
            color: root.Theme.current.primary
        }
        Item {
            Layout.fillHeight: true
        }
        AppLabel {
            Layout.fillWidth: true
            text: root.title
            color: root.Theme.current.onSurface
            font.pixelSize: 14
            font.weight: Font.DemiBold
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 6
            Label {
                objectName: "entity.grid.collection_card.type_label"
                Layout.fillWidth: true
                text: root.dynamic ? qsTr("Dynamic") : qsTr("Static")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
                elide: Text.ElideRight
                maximumLineCount: 1
            }
            MdiIcon {
                objectName: "entity.grid.collection_card.released_icon"
                visible: root.released
                codePoint: 0xF0849 // account-group
                size: 16
                color: root.Theme.current.primary
            }
        }
    }
}
