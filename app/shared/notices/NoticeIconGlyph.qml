import QtQuick

// The line icons of the notice cards, drawn on a 24-unit grid in one colour.
Canvas {
    id: root
    // The number of an AppNoticeIcon: 0 draws nothing.
    property int kind: 0
    property color color: "black"

    implicitWidth: 20
    implicitHeight: 20
    onKindChanged: requestPaint()
    onColorChanged: requestPaint()

    function wifiArcs(ctx) {
        for (const r of [4.5, 9, 13.5]) {
            ctx.beginPath();
            ctx.arc(12, 20, r, Math.PI * 1.25, Math.PI * 1.75, false);
            ctx.stroke();
        }
        ctx.beginPath();
        ctx.arc(12, 20, 1.4, 0, Math.PI * 2, false);
        ctx.fill();
    }
    function slash(ctx) {
        ctx.beginPath();
        ctx.moveTo(3, 3);
        ctx.lineTo(21, 21);
        ctx.stroke();
    }
    function camera(ctx) {
        ctx.strokeRect(2.5, 6.5, 12.5, 11);
        ctx.beginPath();
        ctx.moveTo(15, 10.5);
        ctx.lineTo(21.5, 7);
        ctx.lineTo(21.5, 17);
        ctx.lineTo(15, 13.5);
        ctx.stroke();
    }
    function cloud(ctx) {
        ctx.beginPath();
        ctx.moveTo(7, 18.5);
        ctx.arc(7, 14.5, 4, Math.PI * 0.5, Math.PI * 1.5, false);
        ctx.arc(12.5, 10.5, 5.5, Math.PI * 1.1, Math.PI * 1.95, false);
        ctx.arc(17.5, 14.5, 4, Math.PI * 1.5, Math.PI * 0.5, false);
        ctx.closePath();
        ctx.stroke();
    }
    function exclamation(ctx, x, top, bottom) {
        ctx.beginPath();
        ctx.moveTo(x, top);
        ctx.lineTo(x, bottom);
        ctx.stroke();
        ctx.beginPath();
        ctx.arc(x, bottom + 3.2, 1.2, 0, Math.PI * 2, false);
        ctx.fill();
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
        case 1: // video camera
            camera(ctx);
            break;
        case 2: // video camera off
            camera(ctx);
            slash(ctx);
            break;
        case 3: // Wi-Fi
            wifiArcs(ctx);
            break;
        case 4: // Wi-Fi off
            wifiArcs(ctx);
            slash(ctx);
            break;
        case 5: // cell tower
            ctx.beginPath();
            ctx.moveTo(12, 9);
            ctx.lineTo(7.5, 21.5);
            ctx.moveTo(12, 9);
            ctx.lineTo(16.5, 21.5);
            ctx.moveTo(9, 17);
            ctx.lineTo(15, 17);
            ctx.stroke();
            for (const r of [4, 7.5]) {
                ctx.beginPath();
                ctx.arc(12, 8, r, Math.PI * 0.8, Math.PI * 1.2, false);
                ctx.stroke();
                ctx.beginPath();
                ctx.arc(12, 8, r, -Math.PI * 0.2, Math.PI * 0.2, false);
                ctx.stroke();
            }
            break;
        case 6: // Wi-Fi without internet
            ctx.save();
            ctx.translate(-2, 0);
            wifiArcs(ctx);
            ctx.restore();
            exclamation(ctx, 21, 9, 15);
            break;
        case 7: // add circle
            ctx.beginPath();
            ctx.arc(12, 12, 9, 0, Math.PI * 2, false);
            ctx.moveTo(12, 7.5);
            ctx.lineTo(12, 16.5);
            ctx.moveTo(7.5, 12);
            ctx.lineTo(16.5, 12);
            ctx.stroke();
            break;
        case 8: // delete
            ctx.beginPath();
            ctx.moveTo(4, 6.5);
            ctx.lineTo(20, 6.5);
            ctx.moveTo(9, 6.5);
            ctx.lineTo(9, 3.5);
            ctx.lineTo(15, 3.5);
            ctx.lineTo(15, 6.5);
            ctx.moveTo(6, 6.5);
            ctx.lineTo(7, 20.5);
            ctx.lineTo(17, 20.5);
            ctx.lineTo(18, 6.5);
            ctx.moveTo(10, 10);
            ctx.lineTo(10, 17);
            ctx.moveTo(14, 10);
            ctx.lineTo(14, 17);
            ctx.stroke();
            break;
        case 9: // filter
            ctx.beginPath();
            ctx.moveTo(3.5, 5);
            ctx.lineTo(20.5, 5);
            ctx.lineTo(14, 12.5);
            ctx.lineTo(14, 19.5);
            ctx.lineTo(10, 17.5);
            ctx.lineTo(10, 12.5);
            ctx.closePath();
            ctx.stroke();
            break;
        case 10: // error
            ctx.beginPath();
            ctx.arc(12, 12, 9, 0, Math.PI * 2, false);
            ctx.stroke();
            exclamation(ctx, 12, 7, 13);
            break;
        case 11: // lock
            ctx.strokeRect(5.5, 10.5, 13, 10);
            ctx.beginPath();
            ctx.moveTo(8.5, 10.5);
            ctx.lineTo(8.5, 7.5);
            ctx.arc(12, 7.5, 3.5, Math.PI, 0, false);
            ctx.lineTo(15.5, 10.5);
            ctx.stroke();
            break;
        case 12: // update
            ctx.beginPath();
            ctx.arc(12, 12, 8, -Math.PI * 0.35, Math.PI * 1.45, false);
            ctx.stroke();
            ctx.beginPath();
            ctx.moveTo(15.5, 2.5);
            ctx.lineTo(17.5, 6);
            ctx.lineTo(13.5, 7.5);
            ctx.stroke();
            break;
        case 13: // sync problem
            ctx.beginPath();
            ctx.arc(12, 12, 8, Math.PI * 0.15, Math.PI * 0.85, false);
            ctx.stroke();
            ctx.beginPath();
            ctx.arc(12, 12, 8, Math.PI * 1.15, Math.PI * 1.85, false);
            ctx.stroke();
            exclamation(ctx, 12, 8, 12.5);
            break;
        case 14: // cloud off
            cloud(ctx);
            slash(ctx);
            break;
        case 15: // schedule
            ctx.beginPath();
            ctx.arc(12, 12, 9, 0, Math.PI * 2, false);
            ctx.moveTo(12, 7);
            ctx.lineTo(12, 12);
            ctx.lineTo(15.5, 14);
            ctx.stroke();
            break;
        case 16: // storage
            for (const y of [4.5, 10, 15.5]) {
                ctx.strokeRect(3.5, y, 17, 4);
                ctx.beginPath();
                ctx.arc(7, y + 2, 0.9, 0, Math.PI * 2, false);
                ctx.fill();
            }
            break;
        case 17: // warning
            ctx.beginPath();
            ctx.moveTo(12, 3.5);
            ctx.lineTo(21.5, 20);
            ctx.lineTo(2.5, 20);
            ctx.closePath();
            ctx.stroke();
            exclamation(ctx, 12, 9, 13.5);
            break;
        case 18: // check circle
            ctx.beginPath();
            ctx.arc(12, 12, 9, 0, Math.PI * 2, false);
            ctx.stroke();
            ctx.beginPath();
            ctx.moveTo(7.5, 12.5);
            ctx.lineTo(10.5, 15.5);
            ctx.lineTo(16.5, 9);
            ctx.stroke();
            break;
        default:
            break;
        }
    }
}
