import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A text button of a home body, centred, with an optional leading icon.
Button {
    id: root

    property int iconCode: 0
    property color tint: root.Theme.current.primary

    anchors.horizontalCenter: parent ? parent.horizontalCenter : undefined
    flat: true
    contentItem: Row {
        spacing: 8
        MdiIcon {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.iconCode > 0
            codePoint: root.iconCode
            size: 18
            color: root.tint
        }
        AppLabel {
            anchors.verticalCenter: parent.verticalCenter
            text: root.text
            font.pixelSize: 15
            font.weight: Font.Medium
            color: root.tint
        }
    }
    background: Rectangle {
        radius: 18
        color: root.hovered ? Qt.alpha(root.tint, 0.1) : "transparent"
    }
}
