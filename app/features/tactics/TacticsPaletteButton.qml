import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Tactics

// A palette entry: a tap adds the kind at the board's centre; dragged, a token of the kind
// follows the pointer and drops onto the board.
Rectangle {
    id: root

    /// The kind's name, as the cubit's verbs take it.
    required property string kind
    required property int figure
    required property string text
    required property int icon
    required property Item dragLayer

    signal tapped

    objectName: "tactics.figure_palette." + root.kind
    width: content.implicitWidth + 24
    height: 36
    radius: 18
    opacity: area.drag.active ? 0.4 : 1
    color: area.containsMouse ? root.Theme.current.surfaceVariant : "transparent"
    border.width: 1
    border.color: root.Theme.current.outline
    Accessible.role: Accessible.Button
    Accessible.name: root.text

    Row {
        id: content
        anchors.centerIn: parent
        spacing: 6
        MdiIcon {
            anchors.verticalCenter: parent.verticalCenter
            codePoint: root.icon
            size: 20
            color: root.Theme.current.primary
        }
        AppLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            color: root.Theme.current.onSurface
        }
    }

    TacticsFigureToken {
        id: preview
        objectName: "tactics.figure.preview"
        parent: root.dragLayer
        visible: area.drag.active
        kind: root.figure
        fill: root.figure === TacticsKinds.Away ? "#C62828" : "#1565C0"
        Drag.active: area.drag.active
        Drag.keys: ["tactics-kind"]
        Drag.hotSpot.x: 30
        Drag.hotSpot.y: 30
        Drag.source: root
    }

    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        drag.target: preview
        onPressed: function(mouse) {
            const p = root.mapToItem(root.dragLayer, mouse.x, mouse.y);
            preview.x = p.x - 30;
            preview.y = p.y - 30;
        }
        onReleased: function(mouse) {
            if (!area.drag.active)
                return;
            // The kind lands under the pointer where it was let go, even when the last move
            // has not reached the token yet.
            const p = root.mapToItem(root.dragLayer, mouse.x, mouse.y);
            preview.x = p.x - 30;
            preview.y = p.y - 30;
            preview.Drag.drop();
        }
        onClicked: root.tapped()
    }
}
