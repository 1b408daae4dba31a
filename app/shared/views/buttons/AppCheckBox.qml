import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A check box in the theme's colours: a rounded square in the outline colour, filled with the
// primary colour and ticked when checked. The style's own box stays light in the dark theme.
// Without a text it is just the box.
CheckBox {
    id: root


    padding: 0
    spacing: 12
    indicator: Rectangle {
        objectName: root.objectName.length > 0 ? root.objectName + ".indicator" : ""
        implicitWidth: 20
        implicitHeight: 20
        x: root.leftPadding
        y: root.topPadding + (root.availableHeight - height) / 2
        radius: 4
        color: root.checked ? root.Theme.current.primary : "transparent"
        border.width: root.checked ? 0 : 2
        border.color: root.visualFocus ? root.Theme.current.primary : root.Theme.current.onSurfaceVariant
        opacity: root.enabled ? 1 : 0.5

        MdiIcon {
            anchors.centerIn: parent
            visible: root.checked
            codePoint: 0xF012C
            size: 16
            color: "white"
        }
    }
    contentItem: AppLabel {
        leftPadding: root.indicator.width + (root.text.length > 0 ? root.spacing : 0)
        text: root.text
        color: root.Theme.current.onSurface
        opacity: root.enabled ? 1 : 0.5
        verticalAlignment: Text.AlignVCenter
        wrapMode: Text.WordWrap
    }
}
