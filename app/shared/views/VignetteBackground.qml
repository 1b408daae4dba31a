import QtQuick
import Zavro.Shared

// The radial background behind empty and error states: the vignette's centre colour a little
// above the middle, the page background halfway out, the edge colour at the rim. The content
// lies on top.
Item {
    id: root

    default property alias content: holder.data

    Canvas {
        id: canvas
        anchors.fill: parent
        onWidthChanged: requestPaint()
        onHeightChanged: requestPaint()

        Connections {
            target: root.Theme.current
            function onStateChanged() {
                canvas.requestPaint();
            }
        }

        onPaint: {
            const ctx = getContext("2d");
            const cx = width / 2;
            // 30 % of the half height above the middle.
            const cy = height / 2 - 0.3 * height / 2;
            const r = 1.2 * Math.min(width, height) / 2;
            const gradient = ctx.createRadialGradient(cx, cy, 0, cx, cy, r);
            gradient.addColorStop(0, root.Theme.current.vignetteInner);
            gradient.addColorStop(0.5, root.Theme.current.background);
            gradient.addColorStop(1, root.Theme.current.vignetteOuter);
            ctx.fillStyle = gradient;
            ctx.fillRect(0, 0, width, height);
        }
    }
    Item {
        id: holder
        anchors.fill: parent
    }
}
