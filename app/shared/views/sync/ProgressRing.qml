import QtQuick

// A thin circular progress indicator: an arc for a value 0..1, a turning quarter while the value
// is negative (indeterminate).
Canvas {
    id: root

    property real value: -1
    property color color: "grey"
    property real turn: 0

    implicitWidth: 20
    implicitHeight: 20
    onValueChanged: requestPaint()
    onColorChanged: requestPaint()
    onTurnChanged: requestPaint()

    NumberAnimation on turn {
        running: root.visible && root.value < 0
        from: 0
        to: 1
        duration: 1000
        loops: Animation.Infinite
    }

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        const r = Math.min(width, height) / 2 - 2;
        // Laid out at no size yet (a hidden row, the first frame): nothing to draw, and an arc
        // of negative radius is an error to the canvas.
        if (r <= 0)
            return;
        ctx.lineWidth = 2;
        ctx.strokeStyle = Qt.rgba(root.color.r, root.color.g, root.color.b, 0.25);
        ctx.beginPath();
        ctx.arc(width / 2, height / 2, r, 0, Math.PI * 2);
        ctx.stroke();
        ctx.strokeStyle = root.color;
        ctx.beginPath();
        if (root.value < 0) {
            const start = root.turn * Math.PI * 2;
            ctx.arc(width / 2, height / 2, r, start, start + Math.PI / 2);
        } else {
            ctx.arc(width / 2, height / 2, r, -Math.PI / 2, -Math.PI / 2 + Math.PI * 2 * Math.min(1, root.value));
        }
        ctx.stroke();
    }
}
