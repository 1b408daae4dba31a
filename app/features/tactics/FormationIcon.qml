pragma ComponentBehavior: Bound
import QtQuick

// The tactics rail button's icon: ten rounded squares of a formation on a 24-unit grid, scaled to
// the icon's size.
Item {
    id: root

    property real size: 24
    property color color: "black"

    width: root.size
    height: root.size

    Repeater {
        model: [[7.45, 1.0], [12.95, 1.0], [1.9, 8.4], [7.45, 11.9], [12.95, 11.9], [18.5, 8.4],
                [1.9, 16.8], [7.45, 20.3], [12.95, 20.3], [18.5, 16.8]]
        Rectangle {
            required property var modelData
            readonly property real unit: root.width / 24
            x: modelData[0] * unit
            y: modelData[1] * unit
            width: 3.6 * unit
            height: 3.6 * unit
            radius: 1.15 * unit
            color: root.color
        }
    }
}
