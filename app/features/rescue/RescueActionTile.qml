import QtQuick
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Rescue

// One clean-up action: icon, title, explanation and an arrow; the whole tile is the tap target.
Rectangle {
    id: root
    required property int kind
    required property string title
    required property string explanation
    required property bool destructive
    signal activated

    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: root.destructive ? root.Theme.current.errorContainer : root.Theme.current.surfaceVariant
    border.color: root.destructive ? root.Theme.current.error : root.Theme.current.outline

    function glyph(kind: int): string {
        switch (kind) {
        case RescueActionModel.DeleteDownloads: return "\u25B6"
        case RescueActionModel.ClearCache: return "\u2716"
        default: return "\u21BA"
        }
    }

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        Text {
            // A fixed column, so the titles line up whatever the glyph's width.
            Layout.preferredWidth: 28
            horizontalAlignment: Text.AlignHCenter
            text: root.glyph(root.kind)
            color: root.destructive ? root.Theme.current.errorIcon : root.Theme.current.onSurface
            font.pixelSize: 22
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                objectName: root.objectName + ".title"
                Layout.fillWidth: true
                text: root.title
                color: root.destructive ? root.Theme.current.onErrorContainer : root.Theme.current.onSurface
                font.bold: true
                wrapMode: Text.WordWrap
            }
            Text {
                Layout.fillWidth: true
                text: root.explanation
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
        }
        Text {
            text: "\u203A"
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 22
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.activated()
    }
}
