import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The head of an app menu: a title and, below it, a muted subtitle.
ColumnLayout {
    id: root

    required property string title
    property string subtitle: ""

    spacing: 2

    AppLabel {
        Layout.fillWidth: true
        text: root.title
        font.pixelSize: 14
        font.weight: Font.DemiBold
        color: root.Theme.current.onSurface
        elide: Text.ElideRight
    }
    AppLabel {
        Layout.fillWidth: true
        visible: root.subtitle !== ""
        text: root.subtitle
        font.pixelSize: 12
        color: root.Theme.current.onSurfaceVariant
        elide: Text.ElideRight
    }
}
