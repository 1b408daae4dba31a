import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A switch in the theme's colours, without a label of its own: its `text` only names it (for
// assistive technology); a label beside it shows the words.
Switch {
    id: root


    padding: 0
    // The indicator is the whole switch: without a label the style would make it 0 wide.
    implicitWidth: 44
    implicitHeight: 24
    indicator: Rectangle {
        implicitWidth: 44
        implicitHeight: 24
        x: root.leftPadding
        anchors.verticalCenter: parent.verticalCenter
        radius: height / 2
        color: root.checked ? root.Theme.current.primary : root.Theme.current.surfaceVariant
        border.width: root.checked ? 0 : 1
        border.color: root.Theme.current.outline
        opacity: root.enabled ? 1 : 0.5
        Behavior on color {
            ColorAnimation {
                duration: 150
            }
        }
        Rectangle {
            width: 18
            height: 18
            radius: 9
            anchors.verticalCenter: parent.verticalCenter
            x: root.checked ? parent.width - width - 3 : 3
            color: root.checked ? "white" : root.Theme.current.onSurfaceVariant
            Behavior on x {
                NumberAnimation {
                    duration: 150
                    easing.type: Easing.OutCubic
                }
            }
        }
    }
    contentItem: Item {}
}
