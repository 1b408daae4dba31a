import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// One tag of the live tag board: filled with its category colour while selected or flashing,
// tinted and outlined otherwise. The name is centred and shrinks to fit, never grows.
Rectangle {
    id: root

    required property LiveTaggingPageController controller
    required property string tagUuid
    required property string name
    required property bool selected
    required property color categoryColor
    required property color highlightedText
    /// Lit for a moment after a quick-mode tap, though the selection stays as it is.
    property bool flashing: false
    readonly property bool highlighted: root.selected || root.flashing

    objectName: "session.live_tagging.tag." + root.tagUuid
    radius: 8
    color: root.highlighted ? root.categoryColor
                            : Qt.rgba(root.categoryColor.r, root.categoryColor.g, root.categoryColor.b,
                                      area.pressed ? 0.34 : (area.containsMouse ? 0.26 : 0.18))
    border.width: root.highlighted ? 0 : 1.5
    border.color: root.categoryColor

    Behavior on color { ColorAnimation { duration: 140; easing.type: Easing.OutCubic } }

    AppLabel {
        anchors.fill: parent
        anchors.margins: 6
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        text: root.name
        wrapMode: Text.WordWrap
        maximumLineCount: 2
        elide: Text.ElideRight
        fontSizeMode: Text.Fit
        minimumPixelSize: 9
        font.pixelSize: 17
        font.bold: root.highlighted
        color: root.highlighted ? root.highlightedText : root.Theme.current.onSurface
    }

    Timer {
        id: flash
        interval: 220
        onTriggered: root.flashing = false
    }
    Connections {
        target: root.controller
        function onQuickTagged(uuid) {
            if (uuid !== root.tagUuid)
                return;
            root.flashing = true;
            flash.restart();
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        onClicked: root.controller.tapTag(root.tagUuid)
    }
}
