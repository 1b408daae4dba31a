pragma ComponentBehavior: Bound
import QtQuick
import Zavro

// The board area: the 1600 by 1040 board surface fitted into the area, its background and its
// figures. In edit mode figures follow drags; in pan mode drags and the wheel move and zoom the
// view. Dropped palette kinds land where they are dropped, clamped to the board.
Item {
    id: root

    required property TacticsBoardCubit cubit
    required property AppTheme theme
    property bool editMode: true
    property real zoom: 1
    property real panX: 0
    property real panY: 0
    readonly property real fitScale: Math.min(width / 1600, height / 1040)
    readonly property real boardScale: root.fitScale * root.zoom

    signal figureEditRequested(var row)

    objectName: "tactics.board_area"
    clip: true

    function resetView() {
        root.zoom = 1;
        root.panX = 0;
        root.panY = 0;
    }

    // Pan mode: a drag on the board moves the view, the wheel zooms.
    MouseArea {
        id: panArea
        anchors.fill: parent
        enabled: !root.editMode
        property point last
        onPressed: function(mouse) { panArea.last = Qt.point(mouse.x, mouse.y) }
        onPositionChanged: function(mouse) {
            root.panX += mouse.x - panArea.last.x;
            root.panY += mouse.y - panArea.last.y;
            panArea.last = Qt.point(mouse.x, mouse.y);
        }
    }
    WheelHandler {
        onWheel: function(event) {
            root.zoom = Math.max(0.5, Math.min(4, root.zoom * (event.angleDelta.y > 0 ? 1.1 : 1 / 1.1)));
        }
    }

    DropArea {
        objectName: "tactics.board_drop_area"
        anchors.fill: parent
        keys: ["tactics-kind"]
        onDropped: function(drop) {
            const p = root.mapToItem(surface, drop.x, drop.y);
            root.cubit.dropFigure(drop.source.kind, p.x, p.y);
        }
    }

    Item {
        id: surface
        objectName: "tactics.board_surface"
        width: 1600
        height: 1040
        transformOrigin: Item.TopLeft
        scale: root.boardScale
        x: (root.width - 1600 * root.boardScale) / 2 + root.panX
        y: (root.height - 1040 * root.boardScale) / 2 + root.panY

        TacticsBackgroundImage {
            anchors.fill: parent
            theme: root.theme
            picture: root.cubit.background
        }

        Repeater {
            model: root.cubit.figures
            delegate: TacticsFigureToken {
                id: token
                required property var row
                objectName: "tactics.figure." + token.row.id
                x: token.row.x * 1600 - 30
                y: token.row.y * 1040 - 30
                kind: token.row.kind
                text: token.row.text
                fill: token.row.fill
                textColor: token.row.textColor

                MouseArea {
                    id: grab
                    anchors.fill: parent
                    preventStealing: true
                    pressAndHoldInterval: 500
                    property point last
                    onPressed: function(mouse) {
                        grab.last = grab.mapToItem(root, mouse.x, mouse.y);
                    }
                    onPositionChanged: function(mouse) {
                        if (!root.editMode)
                            return;
                        const p = grab.mapToItem(root, mouse.x, mouse.y);
                        root.cubit.dragFigure(token.row.id, p.x - grab.last.x, p.y - grab.last.y,
                                              root.boardScale);
                        grab.last = p;
                    }
                    onPressAndHold: root.figureEditRequested(token.row)
                }
            }
        }
    }
}
