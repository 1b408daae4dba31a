import QtQuick
import Zavro.Shared

// The large rounded tile with an icon at the top of the claim cards.
Rectangle {
    id: root

    required property int codePoint

    width: 76
    height: 76
    radius: 22
    gradient: Gradient {
        GradientStop {
            position: 0
            color: root.Theme.current.primary
        }
        GradientStop {
            position: 1
            color: Qt.darker(root.Theme.current.primary, 1.3)
        }
    }
    MdiIcon {
        anchors.centerIn: parent
        codePoint: root.codePoint
        size: 40
        color: "white"
    }
}
