import QtQuick

// One triangle of a double-tap seek label, pointing the way of the seek.
Canvas {
    id: root

    property bool forward: true

    implicitWidth: 25
    implicitHeight: 30
    onForwardChanged: root.requestPaint()
    onPaint: {
        const ctx = root.getContext("2d")
        ctx.reset()
        const l = 5, t = 5, r = root.width - 5, b = root.height - 5
        ctx.fillStyle = "white"
        ctx.beginPath()
        if (root.forward) {
            ctx.moveTo(l, t); ctx.lineTo(r, (t + b) / 2); ctx.lineTo(l, b)
        } else {
            ctx.moveTo(r, t); ctx.lineTo(l, (t + b) / 2); ctx.lineTo(r, b)
        }
        ctx.closePath()
        ctx.fill()
    }
}
