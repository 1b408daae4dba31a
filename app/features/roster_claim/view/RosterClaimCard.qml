pragma ComponentBehavior: Bound
import QtQuick
import Zavro.Shared

// The rounded card of the invitation and the self-registration form: a soft gradient with two
// blurred glows behind its content.
Item {
    id: root

    default property alias content: inner.data
    property real padding: 28

    implicitWidth: inner.childrenRect.width + 2 * root.padding
    implicitHeight: inner.childrenRect.height + 2 * root.padding

    Rectangle {
        id: face
        anchors.fill: parent
        radius: 24
        clip: true
        border.width: 1
        border.color: root.Theme.current.cardBorder
        gradient: Gradient {
            GradientStop {
                position: 0
                color: root.Theme.current.surface
            }
            GradientStop {
                position: 1
                color: Qt.tint(root.Theme.current.surface, Qt.rgba(root.Theme.current.primary.r,
                                                            root.Theme.current.primary.g,
                                                            root.Theme.current.primary.b, 0.08))
            }
        }
        // The glows: large, faint circles at two corners (no blur effect module on this Qt).
        Repeater {
            model: [{"x": -0.25, "y": -0.3, "tint": 0.10}, {"x": 0.7, "y": 0.65, "tint": 0.07}]
            Rectangle {
                id: glow
                required property var modelData
                x: face.width * glow.modelData.x
                y: face.height * glow.modelData.y
                width: Math.max(face.width, face.height) * 0.6
                height: width
                radius: width / 2
                color: Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b,
                               glow.modelData.tint)
            }
        }
    }
    Item {
        id: inner
        anchors.fill: parent
        anchors.margins: root.padding
    }
}
