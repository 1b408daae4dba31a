import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A button on the cockpit's dark sheets: tonal (a tinted face) or outlined.
AbstractButton {
    id: root

    property bool tonal: false

    implicitWidth: Math.max(110, label.implicitWidth + 36)
    implicitHeight: 46
    hoverEnabled: true

    background: Rectangle {
        radius: 23
        color: root.tonal ? Qt.rgba(root.Theme.current.cockpitBall.r, root.Theme.current.cockpitBall.g,
                                    root.Theme.current.cockpitBall.b, root.pressed ? 0.45 : (root.hovered ? 0.35 : 0.25))
                          : (root.pressed ? Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.12) : "transparent")
        border.width: root.tonal ? 0 : 1.5
        border.color: Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.45)
    }
    contentItem: AppLabel {
        id: label
        text: root.text
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        font.pixelSize: 15
        font.weight: Font.DemiBold
        color: "white"
    }
}
