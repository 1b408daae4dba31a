import QtQuick
import QtQuick.Controls

// One of the seek bar's icon buttons: a white 28 px glyph, dimmed while disabled, with a hover
// highlight and a tool tip.
Item {
    id: root

    property string icon
    property string tip
    signal activated

    implicitWidth: 40
    implicitHeight: 40
    opacity: root.enabled ? 1 : 0.54

    Rectangle {
        anchors.centerIn: parent
        width: 36
        height: 36
        radius: 18
        color: "white"
        opacity: area.pressed ? 0.24 : (area.containsMouse ? 0.12 : 0)
    }
    Image {
        anchors.centerIn: parent
        width: 28
        height: 28
        sourceSize.width: 56
        sourceSize.height: 56
        cache: false
        source: root.icon
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.activated()
    }
    ToolTip.visible: area.containsMouse && root.tip.length > 0
    ToolTip.delay: 600
    ToolTip.text: root.tip
}
