import QtQuick
import QtQuick.Shapes

// The tactics rail button's icon: ten filled squares with rounded corners, a formation, on a
// 24-unit grid scaled by the icon's width over 24; one path in the icon's colour, drawn again
// when the colour or the size changes.
Shape {
    id: root

    property real size: 24
    property color color: "black"

    /// Top-left corners of the squares on the 24-unit grid.
    readonly property var corners: [[7.45, 1.0], [12.95, 1.0], [1.9, 8.4], [7.45, 11.9],
        [12.95, 11.9], [18.5, 8.4], [1.9, 16.8], [7.45, 20.3], [12.95, 20.3], [18.5, 16.8]]

    /// The squares as one SVG path: 3.6 units wide with corners of radius 1.15.
    function squares(unit) {
        const side = 3.6 * unit;
        const r = 1.15 * unit;
        const arc = " A " + r + " " + r + " 0 0 1 ";
        let path = "";
        for (const corner of root.corners) {
            const x = corner[0] * unit;
            const y = corner[1] * unit;
            path += "M " + (x + r) + " " + y + " H " + (x + side - r) + arc + (x + side) + " "
                    + (y + r) + " V " + (y + side - r) + arc + (x + side - r) + " " + (y + side)
                    + " H " + (x + r) + arc + x + " " + (y + side - r) + " V " + (y + r) + arc
                    + (x + r) + " " + y + " Z ";
        }
        return path;
    }

    width: root.size
    height: root.size

    ShapePath {
        fillColor: root.color
        strokeWidth: -1
        PathSvg { path: root.squares(root.width / 24) }
    }
}
