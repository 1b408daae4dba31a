import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A step that waits: a spinner and what is going on.
Item {
    id: root

    property string text

    Column {
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 460)
        spacing: 20
        BusyIndicator {
            anchors.horizontalCenter: parent.horizontalCenter
            running: root.visible
            palette.dark: root.Theme.current.primary
            palette.text: root.Theme.current.primary
        }
        AppLabel {
            width: parent.width
            text: root.text
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurface
            font.pixelSize: 16
        }
    }
}
