import QtQuick

// The line icons of the box views, drawn on a 24-unit grid in one colour: "work", "work_off",
// "lock", "settings", "sync_problem", "videocam", "videocam_off", "smart_display", "cloud",
// "shield", "groups", "remote", "tune", "wifi", "wifi_off", "logout", "info", "check_circle",
// "cancel", "error", "touch", "search", "block", "stop", "more", "record".
Canvas {
    id: root

    property string kind
    property color color: "white"

    implicitWidth: 24
    implicitHeight: 24
    onKindChanged: requestPaint()
    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()

    function circle(ctx, x, y, r, filled) {
        ctx.beginPath();
        ctx.arc(x, y, r, 0, Math.PI * 2, false);
        if (filled)
            ctx.fill();
        else
            ctx.stroke();
    }
    function lines(ctx, points) {
        ctx.beginPath();
        for (let i = 0; i < points.length; i += 4) {
            ctx.moveTo(points[i], points[i + 1]);
            ctx.lineTo(points[i + 2], points[i + 3]);
        }
        ctx.stroke();
    }
    function camera(ctx) {
        ctx.strokeRect(3, 7, 12, 10);
        ctx.beginPath();
        ctx.moveTo(15, 10.5); ctx.lineTo(21, 7.5); ctx.lineTo(21, 16.5); ctx.lineTo(15, 13.5);
        ctx.stroke();
    }
    function briefcase(ctx) {
        ctx.strokeRect(3, 8, 18, 12);
        ctx.beginPath();
        ctx.moveTo(9, 8); ctx.lineTo(9, 5); ctx.lineTo(15, 5); ctx.lineTo(15, 8);
        ctx.moveTo(3, 13); ctx.lineTo(21, 13);
        ctx.stroke();
    }
    function wifiArcs(ctx) {
        ctx.beginPath();
        ctx.arc(12, 19, 14, Math.PI * 1.25, Math.PI * 1.75, false);
        ctx.stroke();
        ctx.beginPath();
        ctx.arc(12, 19, 9, Math.PI * 1.25, Math.PI * 1.75, false);
        ctx.stroke();
        ctx.beginPath();
        ctx.arc(12, 19, 4.5, Math.PI * 1.25, Math.PI * 1.75, false);
        ctx.stroke();
        root.circle(ctx, 12, 19, 1.3, true);
    }

    onPaint: {
        const ctx = getContext("2d");
        ctx.reset();
        ctx.scale(width / 24, height / 24);
        ctx.strokeStyle = root.color;
        ctx.fillStyle = root.color;
        ctx.lineWidth = 1.8;
        ctx.lineCap = "round";
        ctx.lineJoin = "round";
        switch (root.kind) {
        case "work":
            root.briefcase(ctx);
            break;
        case "work_off":
            root.briefcase(ctx);
            root.lines(ctx, [3, 3, 21, 21]);
            break;
        case "lock":
            ctx.strokeRect(5, 11, 14, 10);
            ctx.beginPath();
            ctx.arc(12, 8, 4, Math.PI, 0, false);
            ctx.moveTo(16, 8); ctx.lineTo(16, 11);
            ctx.moveTo(8, 8); ctx.lineTo(8, 11);
            ctx.stroke();
            root.circle(ctx, 12, 16, 1.4, true);
            break;
        case "settings":
            root.circle(ctx, 12, 12, 3.2, false);
            for (let i = 0; i < 8; ++i) {
                const a = i * Math.PI / 4;
                root.lines(ctx, [12 + Math.cos(a) * 6, 12 + Math.sin(a) * 6,
                                 12 + Math.cos(a) * 9, 12 + Math.sin(a) * 9]);
            }
            root.circle(ctx, 12, 12, 6, false);
            break;
        case "sync_problem":
            ctx.beginPath();
            ctx.arc(12, 12, 8, Math.PI * 0.15, Math.PI * 0.85, false);
            ctx.stroke();
            ctx.beginPath();
            ctx.arc(12, 12, 8, Math.PI * 1.15, Math.PI * 1.85, false);
            ctx.stroke();
            root.lines(ctx, [12, 7.5, 12, 12.5]);
            root.circle(ctx, 12, 15.5, 1.2, true);
            break;
        case "videocam":
            root.camera(ctx);
            break;
        case "videocam_off":
            root.camera(ctx);
            root.lines(ctx, [3, 3, 21, 21]);
            break;
        case "smart_display":
            ctx.strokeRect(2.5, 5, 19, 14);
            ctx.beginPath();
            ctx.moveTo(10, 9); ctx.lineTo(15, 12); ctx.lineTo(10, 15); ctx.closePath();
            ctx.fill();
            break;
        case "cloud":
            ctx.beginPath();
            ctx.moveTo(7, 18);
            ctx.arc(7, 14.5, 3.5, Math.PI * 0.5, Math.PI * 1.5, false);
            ctx.arc(12, 10.5, 5, Math.PI * 1.1, Math.PI * 1.9, false);
            ctx.arc(17.5, 14.5, 3.5, Math.PI * 1.5, Math.PI * 0.5, false);
            ctx.closePath();
            ctx.stroke();
            break;
        case "shield":
            ctx.beginPath();
            ctx.moveTo(12, 3); ctx.lineTo(19.5, 6); ctx.lineTo(19.5, 11);
            ctx.quadraticCurveTo(19.5, 18, 12, 21);
            ctx.quadraticCurveTo(4.5, 18, 4.5, 11);
            ctx.lineTo(4.5, 6); ctx.closePath();
            ctx.stroke();
            break;
        case "groups":
            root.circle(ctx, 8, 8.5, 2.8, false);
            root.circle(ctx, 16, 8.5, 2.8, false);
            ctx.beginPath();
            ctx.arc(8, 19, 5, Math.PI, 0, false);
            ctx.stroke();
            ctx.beginPath();
            ctx.arc(16, 19, 5, Math.PI * 1.25, 0, false);
            ctx.stroke();
            break;
        case "remote":
            ctx.strokeRect(8, 2.5, 8, 19);
            root.circle(ctx, 12, 7, 1.8, false);
            root.circle(ctx, 12, 12.5, 0.9, true);
            root.circle(ctx, 12, 16.5, 0.9, true);
            break;
        case "tune":
            root.lines(ctx, [3, 6, 21, 6, 3, 12, 21, 12, 3, 18, 21, 18]);
            root.circle(ctx, 8, 6, 2, true);
            root.circle(ctx, 16, 12, 2, true);
            root.circle(ctx, 10, 18, 2, true);
            break;
        case "wifi":
            root.wifiArcs(ctx);
            break;
        case "wifi_off":
            root.wifiArcs(ctx);
            root.lines(ctx, [3, 3, 21, 21]);
            break;
        case "logout":
            ctx.beginPath();
            ctx.moveTo(13, 4); ctx.lineTo(4, 4); ctx.lineTo(4, 20); ctx.lineTo(13, 20);
            ctx.stroke();
            root.lines(ctx, [9, 12, 20, 12, 16, 8, 20, 12, 16, 16, 20, 12]);
            break;
        case "info":
            root.circle(ctx, 12, 12, 9, false);
            root.lines(ctx, [12, 11, 12, 17]);
            root.circle(ctx, 12, 7.5, 1.1, true);
            break;
        case "check_circle":
            root.circle(ctx, 12, 12, 9, false);
            ctx.beginPath();
            ctx.moveTo(7.5, 12.5); ctx.lineTo(10.5, 15.5); ctx.lineTo(16.5, 9);
            ctx.stroke();
            break;
        case "cancel":
            root.circle(ctx, 12, 12, 9, false);
            root.lines(ctx, [8.5, 8.5, 15.5, 15.5, 15.5, 8.5, 8.5, 15.5]);
            break;
        case "error":
            root.circle(ctx, 12, 12, 9, false);
            root.lines(ctx, [12, 7, 12, 13]);
            root.circle(ctx, 12, 16.5, 1.1, true);
            break;
        case "touch":
            ctx.beginPath();
            ctx.moveTo(10, 13); ctx.lineTo(10, 5);
            ctx.arc(11.5, 5, 1.5, Math.PI, 0, false);
            ctx.lineTo(13, 11); ctx.lineTo(17.5, 12.2);
            ctx.quadraticCurveTo(19, 12.8, 18.5, 14.5);
            ctx.lineTo(17, 21); ctx.lineTo(10.5, 21); ctx.lineTo(6.5, 15.5);
            ctx.quadraticCurveTo(7.5, 13.5, 10, 14.5);
            ctx.stroke();
            break;
        case "search":
            root.circle(ctx, 10, 10, 6, false);
            root.lines(ctx, [14.5, 14.5, 20.5, 20.5]);
            break;
        case "block":
            root.circle(ctx, 12, 12, 9, false);
            root.lines(ctx, [5.8, 5.8, 18.2, 18.2]);
            break;
        case "stop":
            ctx.fillRect(6.5, 6.5, 11, 11);
            break;
        case "more":
            root.circle(ctx, 12, 5.5, 1.7, true);
            root.circle(ctx, 12, 12, 1.7, true);
            root.circle(ctx, 12, 18.5, 1.7, true);
            break;
        case "record":
            root.circle(ctx, 12, 12, 6, true);
            break;
        case "back":
            root.lines(ctx, [20, 12, 4, 12, 10, 6, 4, 12, 10, 18, 4, 12]);
            break;
        }
    }
}
