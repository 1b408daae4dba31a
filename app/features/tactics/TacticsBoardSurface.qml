pragma ComponentBehavior: Bound
import QtQuick
import Zavro.Tactics
import Zavro.Panzoomer

// The board area: the pan and zoom viewport with the 1600 by 1040 board surface as its content,
// the background picture and the figures on it. The area owns the viewport's controller, set up
// free with the board's size; the first layout scales the board to cover the area. In edit mode
// figures follow drags and the viewport only zooms on the wheel; in pan mode drags pan the view
// (also when they start on a figure) and figures stay put. Dropped palette kinds land where they
// are dropped, clamped to the board.
Item {
    id: root

    required property TacticsBoardCubit cubit
    property bool editMode: true
    /// The viewport's controller, for the view's verbs and for tests.
    readonly property OwnedViewController viewController: owned
    /// Screen units per board unit.
    readonly property real boardScale: owned.viewScale

    signal figureEditRequested(string figureId, string label, string number)

    objectName: "tactics.board_area"

    /// Free, unshifted at scale 1, then the board scaled to cover the area.
    function resetView() {
        owned.setMode("free");
        owned.setView(0, 0, 1, true);
        owned.updateContent(1600, 1040, 0, "cover");
    }

    OwnedViewController {
        id: owned
        Component.onCompleted: {
            owned.setMode("free");
            owned.updateContent(1600, 1040, 0);
        }
    }

    ZavroViewPort {
        id: viewport
        objectName: "tactics.viewport"
        anchors.fill: parent
        viewController: owned
        panzoomEnabled: !root.editMode

        Item {
            id: surface
            objectName: "tactics.board_surface"

            TacticsBackgroundImage {
                anchors.fill: parent
                picture: root.cubit.background
            }

            Repeater {
                model: root.cubit.figures
                delegate: TacticsFigureToken {
                    id: token
                    required property string rowId
                    required property real boardX
                    required property real boardY
                    required property string label
                    required property string number
                    required kind
                    required text
                    required fill
                    required textColor
                    objectName: "tactics.figure." + token.rowId
                    x: token.boardX * 1600 - 30
                    y: token.boardY * 1040 - 30

                    MouseArea {
                        id: grab
                        anchors.fill: parent
                        preventStealing: true
                        pressAndHoldInterval: 500
                        property point last
                        property point start
                        /// Moved past the drag distance: a drag, not a long press.
                        property bool moved: false
                        onPressed: function(mouse) {
                            grab.last = grab.mapToItem(root, mouse.x, mouse.y);
                            grab.start = grab.last;
                            grab.moved = false;
                        }
                        onPositionChanged: function(mouse) {
                            // Screen units: the area is not transformed.
                            const p = grab.mapToItem(root, mouse.x, mouse.y);
                            const dx = p.x - grab.last.x;
                            const dy = p.y - grab.last.y;
                            grab.last = p;
                            if (Math.abs(p.x - grab.start.x) > Qt.styleHints.startDragDistance
                                    || Math.abs(p.y - grab.start.y) > Qt.styleHints.startDragDistance)
                                grab.moved = true;
                            if (root.editMode) {
                                root.cubit.dragFigure(token.rowId, dx, dy, owned.viewScale);
                            } else if (owned.viewScale > 0) {
                                // The held figure stays put; the view moves with the pointer.
                                owned.setView(owned.translationX + dx / owned.viewScale,
                                              owned.translationY + dy / owned.viewScale,
                                              owned.viewScale, false);
                            }
                        }
                        // A slow drag is still a drag: the sheet opens only for a figure held still.
                        onPressAndHold: {
                            if (!grab.moved)
                                root.figureEditRequested(token.rowId, token.label, token.number);
                        }
                    }
                }
            }
        }
    }

    DropArea {
        objectName: "tactics.board_drop_area"
        anchors.fill: parent
        keys: ["tactics-kind"]
        onDropped: function(drop) {
            // Nothing lands on a board that is not laid out yet.
            if (surface.width <= 0 || surface.height <= 0)
                return;
            const p = root.mapToItem(surface, drop.x, drop.y);
            root.cubit.dropFigure(drop.source.kind, p.x, p.y);
        }
    }
}
