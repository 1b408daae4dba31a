import QtQuick

// The line icons of live tagging, drawn on a 24-unit grid in one colour: "play", "stop",
// "refresh", "help", "bolt", "bolt_filled", "close", "label", "label_off", "filter", "filter_off",
// "ball", "check_all", "check_some", "check_none".
Canvas {
    id: root

    property string kind
    property color color: "white"

    implicitWidth: 24
    implicitHeight: 24
    onKindChanged: requestPaint()
    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()
    onHeightChanged: requestPaint()

    function bolt(ctx) {
        ctx.beginPath();
        ctx.moveTo(13.5, 2.5);
        ctx.lineTo(5, 13.5);
        ctx.lineTo(11.5, 13.5);
        ctx.lineTo(10.5, 21.5);
        ctx.lineTo(19, 10.5);
        ctx.lineTo(12.5, 10.5);
        ctx.closePath();
    }
    function label(ctx) {
        ctx.beginPath();
        ctx.moveTo(3, 7);
        ctx.lineTo(15, 7);
        ctx.lineTo(21, 12);
        ctx.lineTo(15, 17);
        ctx.lineTo(3, 17);
        ctx.closePath();
        ctx.stroke();
    }
    function funnel(ctx) {
        ctx.beginPath();
        ctx.moveTo(3.5, 5);
        ctx.lineTo(20.5, 5);
        ctx.lineTo(14, 12.5);
        ctx.lineTo(14, 19.5);
        ctx.lineTo(10, 17.5);
        ctx.lineTo(10, 12.5);
        ctx.closePath();
        ctx.stroke();
    }
    function slash(ctx) {
        ctx.beginPath();
        ctx.moveTo(3, 3);
        ctx.lineTo(21, 21);
        ctx.stroke();
    }
    function tick(ctx) {
        ctx.beginPath();
        ctx.moveTo(7.5, 12.5);
        ctx.lineTo(10.5, 15.5);
        ctx.lineTo(16.5, 9);
        ctx.stroke();
    }

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.scale(width / 24, height / 24);
        ctx.strokeStyle = root.color;
        ctx.fillStyle = root.color;
        ctx.lineWidth = 2;
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        switch (root.kind) {
        case "play":
            ctx.beginPath();
            ctx.moveTo(7, 4.5);
            ctx.lineTo(19.5, 12);
            ctx.lineTo(7, 19.5);
            ctx.closePath();
            ctx.fill();
            break;
        case "stop":
            ctx.fillRect(6, 6, 12, 12);
            break;
        case "refresh":
            ctx.beginPath();
            ctx.arc(12, 12, 7.5, -Math.PI * 0.25, Math.PI * 1.5, false);
            ctx.stroke();
            ctx.beginPath();
            ctx.moveTo(17.5, 3.5);
            ctx.lineTo(17.5, 7.5);
            ctx.lineTo(13.5, 7.5);
            ctx.stroke();
            break;
        case "help":
            ctx.beginPath();
            ctx.arc(12, 12, 9, 0, Math.PI * 2, false);
            ctx.stroke();
            ctx.beginPath();
            ctx.arc(12, 9.5, 2.6, Math.PI, Math.PI * 2.25, false);
            ctx.lineTo(12, 14);
            ctx.stroke();
            ctx.beginPath();
            ctx.arc(12, 17, 1.1, 0, Math.PI * 2, false);
            ctx.fill();
            break;
        case "bolt":
            ctx.lineWidth = 1.7;
            root.bolt(ctx);
            ctx.stroke();
            break;
        case "bolt_filled":
            root.bolt(ctx);
            ctx.fill();
            break;
        case "close":
            ctx.beginPath();
            ctx.moveTo(6, 6); ctx.lineTo(18, 18);
            ctx.moveTo(18, 6); ctx.lineTo(6, 18);
            ctx.stroke();
            break;
        case "label":
            root.label(ctx);
            break;
        case "label_off":
            root.label(ctx);
            root.slash(ctx);
            break;
        case "filter":
            root.funnel(ctx);
            break;
        case "filter_off":
            root.funnel(ctx);
            root.slash(ctx);
            break;
        case "ball":
            ctx.beginPath();
            ctx.arc(12, 12, 9, 0, Math.PI * 2, false);
            ctx.stroke();
            ctx.beginPath();
            ctx.moveTo(12, 8); ctx.lineTo(15.8, 10.8); ctx.lineTo(14.4, 15.2);
            ctx.lineTo(9.6, 15.2); ctx.lineTo(8.2, 10.8); ctx.closePath();
            ctx.fill();
            break;
        case "check_all":
            ctx.beginPath();
            ctx.arc(12, 12, 9, 0, Math.PI * 2, false);
            ctx.fill();
            ctx.strokeStyle = Qt.rgba(0, 0, 0, 0.75);
            root.tick(ctx);
            break;
        case "check_some":
            ctx.beginPath();
            ctx.arc(12, 12, 9, 0, Math.PI * 2, false);
            ctx.stroke();
            root.tick(ctx);
            break;
        case "check_none":
            ctx.beginPath();
            ctx.arc(12, 12, 9, 0, Math.PI * 2, false);
            ctx.stroke();
            break;
        }
    }
}
