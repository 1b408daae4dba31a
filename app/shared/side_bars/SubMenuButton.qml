import QtQuick
import QtQuick.Controls
import Zavro.Shared

// One entry of a side-bar rail: an outlined icon button whose look follows `selected`, with an
// optional red dot at its top right corner. A tap activates it; when `holdToTalk` is set, a long
// press starts and its release (or cancellation) ends push to talk, and the label then names the
// button for accessibility instead of showing as a tooltip. With `bar` set, a small progress bar
// sits under the icon.
Item {
    id: root

    property int icon: 0
    property string label: ""
    property bool selected: false
    property bool usable: true
    property bool dot: false
    property bool holdToTalk: false
    property bool holding: false
    property string dotKey: root.objectName + ".dot"
    property bool bar: false
    property color barColor: root.Theme.current.idleIndicator
    property real barFill: 0

    signal activated
    signal talkStarted
    signal talkEnded

    width: 40
    height: 40
    Accessible.role: Accessible.Button
    Accessible.name: root.label

    Rectangle {
        anchors.fill: parent
        radius: 10
        opacity: root.usable ? 1 : 0.45
        border.width: 1
        border.color: root.selected ? root.Theme.current.primary : root.Theme.current.outline
        color: root.selected ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                                       root.Theme.current.primary.b, root.holding ? 0.4 : 0.18)
                             : (area.containsMouse && root.usable ? root.Theme.current.surfaceVariant
                                                                  : root.Theme.current.surface)

        MdiIcon {
            id: glyph
            anchors.centerIn: parent
            anchors.verticalCenterOffset: root.bar ? -3 : 0
            codePoint: root.icon
            size: 22
            color: root.selected ? root.Theme.current.primary : root.Theme.current.onSurfaceVariant
        }
        // 24 by 3 with round ends, 3 px below the icon, on a faint grey track.
        Rectangle {
            objectName: root.objectName + ".bar"
            visible: root.bar
            anchors.horizontalCenter: parent.horizontalCenter
            y: glyph.y + glyph.height + 3
            width: 24
            height: 3
            radius: 1.5
            color: root.Theme.current.barTrack
            Rectangle {
                objectName: root.objectName + ".bar.fill"
                width: parent.width * Math.max(0, Math.min(1, root.barFill))
                height: parent.height
                radius: parent.radius
                color: root.barColor
            }
        }
    }

    Rectangle {
        objectName: root.dotKey
        visible: root.dot
        width: 8
        height: 8
        radius: 4
        x: root.width - width - 4
        y: 4
        color: root.Theme.current.recordingIndicator
        border.width: 1
        border.color: root.Theme.current.surface
    }

    // As on the desktop, a press puts the tool tip away until the pointer leaves the button, so
    // it does not stand over the panel the press opened.
    property bool tipDismissed: false

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        enabled: root.usable
        pressAndHoldInterval: 350
        onPressed: root.tipDismissed = true
        onContainsMouseChanged: if (!containsMouse) root.tipDismissed = false
        onClicked: root.activated()
        onPressAndHold: {
            if (!root.holdToTalk)
                return;
            root.holding = true;
            root.talkStarted();
        }
        onReleased: {
            if (!root.holding)
                return;
            root.holding = false;
            root.talkEnded();
        }
        onCanceled: {
            if (!root.holding)
                return;
            root.holding = false;
            root.talkEnded();
        }
    }

    ToolTip.visible: area.containsMouse && !root.tipDismissed && root.label.length > 0 && !root.holdToTalk
    ToolTip.text: root.label
    ToolTip.delay: 500
}
