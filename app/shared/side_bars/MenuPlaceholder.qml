import QtQuick
import QtQuick.Controls
import Zavro

// A side-bar panel whose content is not on this device yet: its title, an icon and a short
// line saying so.
MenuScaffold {
    id: root

    property int icon: 0xF02FD
    property string text: qsTr("This panel is not available yet.")

    Column {
        anchors.centerIn: parent
        width: parent.width - 48
        spacing: 10

        MdiIcon {
            anchors.horizontalCenter: parent.horizontalCenter
            codePoint: root.icon
            size: 40
            color: root.theme.mutedIcon
        }
        Label {
            objectName: "shared.menu_placeholder.text"
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.text
            font.pixelSize: 13
            color: root.theme.onSurfaceVariant
        }
    }
}
