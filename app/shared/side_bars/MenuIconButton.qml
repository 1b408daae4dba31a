import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A compact icon button for a panel's title row or a card's action row; without `usable` it is
// drawn dimmed and ignores taps.
Item {
    id: root

    property int icon: 0
    property string tooltip: ""
    property bool usable: true
    property bool active: false
    property color tint: root.active ? root.Theme.current.primary : root.Theme.current.onSurfaceVariant
    property real iconSize: 20

    signal activated

    width: 30
    height: 30
    Accessible.role: Accessible.Button
    Accessible.name: root.tooltip

    Rectangle {
        anchors.fill: parent
        radius: 15
        color: area.containsMouse && root.usable ? root.Theme.current.surfaceVariant : "transparent"
    }
    MdiIcon {
        anchors.centerIn: parent
        codePoint: root.icon
        size: root.iconSize
        color: root.usable ? root.tint : Qt.rgba(root.Theme.current.onSurface.r, root.Theme.current.onSurface.g,
                                                  root.Theme.current.onSurface.b, 0.38)
    }
    // As on the desktop, a press puts the tool tip away until the pointer leaves the button.
    property bool tipDismissed: false

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onPressed: root.tipDismissed = true
        onContainsMouseChanged: if (!containsMouse) root.tipDismissed = false
        onClicked: if (root.usable) root.activated()
    }
    ToolTip.visible: area.containsMouse && !root.tipDismissed && root.tooltip.length > 0
    ToolTip.text: root.tooltip
    ToolTip.delay: 500
}
