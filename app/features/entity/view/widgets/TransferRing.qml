import QtQuick
import Zavro.Shared

// A 16 px ring with a 2 px stroke around a 10 px glyph in a 20 px box; a value below 0 spins.
Item {
    id: root

    property real value: -1
    property color ringColor: root.Theme.current.primary
    property int codePoint: 0
    property color iconColor: root.ringColor

    width: 20
    height: 20

    Canvas {
        id: ring
        anchors.centerIn: parent
        width: 16
        height: 16
        property real value: root.value
        property color ringColor: root.ringColor
        property color trackColor: root.Theme.current.ringTrack
        onValueChanged: requestPaint()
        onRingColorChanged: requestPaint()
        onTrackColorChanged: requestPaint()
        onPaint: {
            const ctx = getContext("2d");
            ctx.reset();
            ctx.lineWidth = 2;
            ctx.strokeStyle = ring.trackColor;
            ctx.beginPath();
            ctx.arc(8, 8, 7, 0, 2 * Math.PI);
            ctx.stroke();
            const sweep = ring.value < 0 ? 0.3 : Math.max(0, Math.min(1, ring.value));
            if (sweep <= 0)
                return;
            ctx.strokeStyle = ring.ringColor;
            ctx.beginPath();
            ctx.arc(8, 8, 7, -Math.PI / 2, -Math.PI / 2 + sweep * 2 * Math.PI);
            ctx.stroke();
        }
        RotationAnimation on rotation {
            running: root.value < 0 && root.visible
            from: 0
            to: 360
            duration: 1000
            loops: Animation.Infinite
        }
    }
    MdiIcon {
        anchors.centerIn: parent
        codePoint: root.codePoint
        size: 10
        color: root.iconColor
    }
}
