import QtQuick
import QtQuick.Controls
import Zavro

// A side bar of the box page whose content is not in this version yet: its title, then "Not
// connected" without a box, else a note that the panel comes later.
MenuScaffold {
    id: root

    required property bool connected

    Label {
        objectName: "box.placeholder_panel.text"
        anchors.centerIn: parent
        width: parent.width - 32
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 12
        color: root.theme.onSurfaceVariant
        text: root.connected ? qsTr("This part of the box administration is not in this version yet.")
                             : qsTr("Not connected")
    }
}
