import QtQuick
import QtQuick.Layouts
import Zavro.Shared

// One kind of data on the usage card: its name and how much it takes.
RowLayout {
    id: root
    required property string key
    required property string label
    required property string value
    objectName: "rescue.page.usage." + root.key

    Text {
        Layout.fillWidth: true
        text: root.label
        color: root.Theme.current.onSurface
    }
    Text {
        objectName: "rescue.page.usage." + root.key + ".value"
        text: root.value
        color: root.Theme.current.onSurface
        font.family: "monospace"
    }
}
