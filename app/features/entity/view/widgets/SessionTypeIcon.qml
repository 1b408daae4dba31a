import QtQuick
import Zavro.Shared
import Zavro.Entity

// The 40 px drawing of a session type: a pitch for a game, a slalom of cones for a training, a
// tactics clipboard for an analysis, else the category glyph. Lines are 2 units of a 48-unit
// square, with round caps and joins; it is drawn again only when the type or the colour changes.
Item {
    id: root

    /// An `EntityKind.SessionDrawing`.
    property int drawing: EntityKind.NoDrawing
    property color tint: "black"
    readonly property bool drawn: root.drawing !== EntityKind.NoDrawing

    implicitWidth: 40
    implicitHeight: 40

    MdiIcon {
        anchors.centerIn: parent
        visible: !root.drawn
        codePoint: 0xF0832 // shape-outline
        size: 40
        color: root.tint
    }
    Canvas {
        id: canvas
        anchors.fill: parent
        visible: root.drawn
        property int drawing: root.drawing
        property color tint: root.tint
        onDrawingChanged: canvas.requestPaint()
        onTintChanged: canvas.requestPaint()
        function roundedRect(ctx, x0, y0, x1, y1, r) {
            ctx.beginPath();
            ctx.moveTo(x0 + r, y0);
            ctx.lineTo(x1 - r, y0);
            ctx.arcTo(x1, y0, x1, y0 + r, r);
            ctx.lineTo(x1, y1 - r);
            ctx.arcTo(x1, y1, x1 - r, y1, r);
            ctx.lineTo(x0 + r, y1);
            ctx.arcTo(x0, y1, x0, y1 - r, r);
            ctx.lineTo(x0, y0 + r);
            ctx.arcTo(x0, y0, x0 + r, y0, r);
            ctx.closePath();
            ctx.stroke();
        }
        function line(ctx, x0, y0, x1, y1) {
            ctx.beginPath();
            ctx.moveTo(x0, y0);
            ctx.lineTo(x1, y1);
            ctx.stroke();
        }
        function cone(ctx, x, y) {
            ctx.beginPath();
            ctx.moveTo(x, y);
            ctx.lineTo(x - 5, y + 14);
            ctx.lineTo(x + 5, y + 14);
            ctx.closePath();
            ctx.stroke();
            line(ctx, x - 7, y + 16, x + 7, y + 16);
            line(ctx, x - 3, y + 9, x + 3, y + 9);
        }
        function dot(ctx, x, y) {
            ctx.beginPath();
            ctx.arc(x, y, 2, 0, 2 * Math.PI);
            ctx.fill();
        }
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            const scale = Math.min(width, height) / 48;
            ctx.translate((width - 48 * scale) / 2, (height - 48 * scale) / 2);
            ctx.scale(scale, scale);
            ctx.lineWidth = 2;
            ctx.lineCap = "round";
            ctx.lineJoin = "round";
            ctx.strokeStyle = canvas.tint;
            ctx.fillStyle = canvas.tint;
            if (canvas.drawing === EntityKind.Game) {
                roundedRect(ctx, 4, 8, 44, 40, 2);
                line(ctx, 24, 8, 24, 40);
                ctx.beginPath();
                ctx.arc(24, 24, 5, 0, 2 * Math.PI);
                ctx.stroke();
                ctx.strokeRect(4, 17, 7, 14);
                ctx.strokeRect(37, 17, 7, 14);
            } else if (canvas.drawing === EntityKind.Training) {
                cone(ctx, 12, 6);
                cone(ctx, 36, 26);
                ctx.beginPath();
                ctx.moveTo(19, 15);
                ctx.bezierCurveTo(33, 13, 33, 22, 24, 24);
                ctx.bezierCurveTo(15, 26, 15, 35, 29, 35);
                ctx.stroke();
            } else if (canvas.drawing === EntityKind.Analysis) {
                roundedRect(ctx, 8, 7, 40, 44, 4);
                roundedRect(ctx, 18, 4, 30, 11, 3);
                dot(ctx, 15, 18);
                dot(ctx, 25, 17);
                dot(ctx, 15, 31);
                ctx.beginPath();
                ctx.moveTo(17, 31);
                ctx.bezierCurveTo(22, 29, 25, 25, 31, 23);
                ctx.lineTo(35, 22);
                ctx.stroke();
                ctx.beginPath();
                ctx.moveTo(31, 19);
                ctx.lineTo(35, 22);
                ctx.lineTo(33, 26);
                ctx.stroke();
            }
        }
    }
}
