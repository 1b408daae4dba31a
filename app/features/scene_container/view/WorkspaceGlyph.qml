import QtQuick

// The line icons of the workspace's empty, failure and header views, drawn on a 24-unit grid in
// one colour: "lock", "delete", "error", "cloud_off", "wifi_off", "videocam", "videocam_off",
// "hourglass", "back", "replay", "menu", "scenes", "groups", "info", "flag", "bolt", "record",
// "stop", "sync_problem", "arrow_forward", "plus", "tag", "inbox", "more", "check", "edit".
Canvas {
    id: root

    property string kind
    property color color: "white"

    implicitWidth: 24
    implicitHeight: 24
    onKindChanged: requestPaint()
    onColorChanged: requestPaint()
    onWidthChanged: requestPaint()

    function slash(ctx) {
        ctx.beginPath();
        ctx.moveTo(3, 3);
        ctx.lineTo(21, 21);
        ctx.stroke();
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
        case "lock":
            ctx.strokeRect(5, 11, 14, 10);
            ctx.beginPath();
            ctx.arc(12, 8, 4, Math.PI, 0, false);
            ctx.lineTo(16, 11);
            ctx.moveTo(8, 8);
            ctx.lineTo(8, 11);
            ctx.stroke();
            ctx.beginPath();
            ctx.arc(12, 16, 1.4, 0, Math.PI * 2, false);
            ctx.fill();
            break;
        case "delete":
            ctx.beginPath();
            ctx.moveTo(4, 6); ctx.lineTo(20, 6);
            ctx.moveTo(9, 6); ctx.lineTo(9.5, 3.5); ctx.lineTo(14.5, 3.5); ctx.lineTo(15, 6);
            ctx.moveTo(6, 6); ctx.lineTo(7, 21); ctx.lineTo(17, 21); ctx.lineTo(18, 6);
            ctx.moveTo(10, 10); ctx.lineTo(10, 17);
            ctx.moveTo(14, 10); ctx.lineTo(14, 17);
            ctx.stroke();
            break;
        case "error":
            ctx.beginPath();
            ctx.arc(12, 12, 9, 0, Math.PI * 2, false);
            ctx.moveTo(12, 7); ctx.lineTo(12, 13);
            ctx.stroke();
            ctx.beginPath();
            ctx.arc(12, 16.5, 1.2, 0, Math.PI * 2, false);
            ctx.fill();
            break;
        case "cloud_off":
            ctx.beginPath();
            ctx.moveTo(7, 19);
            ctx.arc(7, 15, 4, Math.PI / 2, Math.PI * 1.5, false);
            ctx.arc(12, 10, 5.5, Math.PI * 1.1, Math.PI * 1.95, false);
            ctx.arc(17.5, 14.5, 4.5, Math.PI * 1.5, Math.PI / 2, false);
            ctx.closePath();
            ctx.stroke();
            root.slash(ctx);
            break;
        case "wifi_off":
            for (const r of [5, 10, 15]) {
                ctx.beginPath();
                ctx.arc(12, 20, r, Math.PI * 1.25, Math.PI * 1.75, false);
                ctx.stroke();
            }
            root.slash(ctx);
            break;
        case "videocam":
        case "videocam_off":
            ctx.strokeRect(3, 7, 13, 10);
            ctx.beginPath();
            ctx.moveTo(16, 10.5); ctx.lineTo(21, 7.5); ctx.lineTo(21, 16.5); ctx.lineTo(16, 13.5);
            ctx.stroke();
            if (root.kind === "videocam_off")
                root.slash(ctx);
            break;
        case "hourglass":
            ctx.beginPath();
            ctx.moveTo(6, 3); ctx.lineTo(18, 3);
            ctx.moveTo(6, 21); ctx.lineTo(18, 21);
            ctx.moveTo(7, 3); ctx.lineTo(7, 7); ctx.lineTo(12, 12); ctx.lineTo(7, 17); ctx.lineTo(7, 21);
            ctx.moveTo(17, 3); ctx.lineTo(17, 7); ctx.lineTo(12, 12); ctx.lineTo(17, 17); ctx.lineTo(17, 21);
            ctx.stroke();
            root.slash(ctx);
            break;
        case "groups":
            ctx.beginPath();
            ctx.arc(9, 8, 3, 0, Math.PI * 2, false);
            ctx.moveTo(3, 19); ctx.quadraticCurveTo(3, 13, 9, 13); ctx.quadraticCurveTo(15, 13, 15, 19);
            ctx.moveTo(18.2, 8); ctx.arc(16, 8, 2.2, 0, Math.PI * 2, false);
            ctx.moveTo(16.5, 12.5); ctx.quadraticCurveTo(21, 13, 21, 18);
            ctx.stroke();
            break;
        case "back":
            ctx.beginPath();
            ctx.moveTo(20, 12); ctx.lineTo(4, 12);
            ctx.moveTo(10, 6); ctx.lineTo(4, 12); ctx.lineTo(10, 18);
            ctx.stroke();
            break;
        case "replay":
            ctx.beginPath();
            ctx.arc(12, 13, 7, Math.PI * 1.5, Math.PI * 1.2, false);
            ctx.stroke();
            ctx.beginPath();
            ctx.moveTo(12, 2.5); ctx.lineTo(8, 6); ctx.lineTo(12, 9.5);
            ctx.stroke();
            ctx.beginPath();
            ctx.moveTo(10.5, 10); ctx.lineTo(10.5, 16); ctx.lineTo(15.5, 13); ctx.closePath();
            ctx.fill();
            break;
        case "menu":
            ctx.beginPath();
            ctx.moveTo(4, 7); ctx.lineTo(20, 7);
            ctx.moveTo(4, 12); ctx.lineTo(20, 12);
            ctx.moveTo(4, 17); ctx.lineTo(20, 17);
            ctx.stroke();
            break;
        case "info":
            ctx.beginPath();
            ctx.arc(12, 12, 9, 0, Math.PI * 2, false);
            ctx.moveTo(12, 11); ctx.lineTo(12, 17);
            ctx.stroke();
            ctx.beginPath();
            ctx.arc(12, 7.5, 1.2, 0, Math.PI * 2, false);
            ctx.fill();
            break;
        case "flag":
            ctx.beginPath();
            ctx.moveTo(5, 21); ctx.lineTo(5, 4);
            ctx.lineTo(18, 4); ctx.lineTo(15, 8.5); ctx.lineTo(18, 13); ctx.lineTo(5, 13);
            ctx.stroke();
            break;
        case "bolt":
            ctx.beginPath();
            ctx.moveTo(13, 2); ctx.lineTo(5, 14); ctx.lineTo(11, 14); ctx.lineTo(10, 22);
            ctx.lineTo(19, 9); ctx.lineTo(13, 9); ctx.closePath();
            ctx.fill();
            break;
        case "record":
            ctx.beginPath();
            ctx.arc(12, 12, 7, 0, Math.PI * 2, false);
            ctx.fill();
            break;
        case "stop":
            ctx.fillRect(6, 6, 12, 12);
            break;
        case "sync_problem":
            ctx.beginPath();
            ctx.arc(12, 12, 8, Math.PI * 0.15, Math.PI * 0.85, true);
            ctx.stroke();
            ctx.beginPath();
            ctx.moveTo(12, 8); ctx.lineTo(12, 13);
            ctx.stroke();
            ctx.beginPath();
            ctx.arc(12, 16.3, 1.1, 0, Math.PI * 2, false);
            ctx.fill();
            break;
        case "arrow_forward":
            ctx.beginPath();
            ctx.moveTo(4, 12); ctx.lineTo(20, 12);
            ctx.moveTo(14, 6); ctx.lineTo(20, 12); ctx.lineTo(14, 18);
            ctx.stroke();
            break;
        case "plus":
            ctx.beginPath();
            ctx.moveTo(12, 5); ctx.lineTo(12, 19);
            ctx.moveTo(5, 12); ctx.lineTo(19, 12);
            ctx.stroke();
            break;
        case "tag":
            ctx.beginPath();
            ctx.moveTo(3, 4); ctx.lineTo(3, 11); ctx.lineTo(13, 21); ctx.lineTo(21, 13);
            ctx.lineTo(11, 3); ctx.lineTo(4, 3); ctx.closePath();
            ctx.stroke();
            ctx.beginPath();
            ctx.arc(7.5, 7.5, 1.5, 0, Math.PI * 2, false);
            ctx.fill();
            break;
        case "inbox":
            ctx.strokeRect(3, 4, 18, 16);
            ctx.beginPath();
            ctx.moveTo(3, 14); ctx.lineTo(8, 14); ctx.lineTo(9.5, 16.5); ctx.lineTo(14.5, 16.5);
            ctx.lineTo(16, 14); ctx.lineTo(21, 14);
            ctx.stroke();
            break;
        case "more":
            for (const y of [5, 12, 19]) {
                ctx.beginPath();
                ctx.arc(12, y, 1.8, 0, Math.PI * 2, false);
                ctx.fill();
            }
            break;
        case "check":
            ctx.beginPath();
            ctx.moveTo(5, 12.5); ctx.lineTo(10, 17.5); ctx.lineTo(19, 7);
            ctx.stroke();
            break;
        case "edit":
            ctx.beginPath();
            ctx.moveTo(4, 20); ctx.lineTo(5, 15); ctx.lineTo(16, 4); ctx.lineTo(20, 8);
            ctx.lineTo(9, 19); ctx.closePath();
            ctx.moveTo(13.5, 6.5); ctx.lineTo(17.5, 10.5);
            ctx.stroke();
            break;
        case "scenes":
            ctx.strokeRect(3, 5, 18, 14);
            ctx.beginPath();
            ctx.moveTo(10, 9); ctx.lineTo(10, 15); ctx.lineTo(15, 12); ctx.closePath();
            ctx.fill();
            break;
        }
    }
}
