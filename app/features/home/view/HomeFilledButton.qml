import QtQuick
import QtQuick.Controls
import Zavro.Shared

// The full-width filled button of a home body, with an optional leading icon.
Button {
    id: root

    property int iconCode: 0

    width: parent ? parent.width : implicitWidth
    height: 44
    // The control lays its content item out from the left: the row is centred inside it.
    contentItem: Item {
        Row {
            spacing: 8
            anchors.centerIn: parent
            MdiIcon {
                anchors.verticalCenter: parent.verticalCenter
                visible: root.iconCode > 0
                codePoint: root.iconCode
                size: 20
                color: "white"
            }
            AppLabel {
                anchors.verticalCenter: parent.verticalCenter
                text: root.text
                font.pixelSize: 15
                font.weight: Font.DemiBold
                color: "white"
            }
        }
    }
    background: Rectangle {
        radius: 22
        color: root.down ? Qt.darker(root.Theme.current.primary, 1.2) : root.hovered
                           ? Qt.lighter(root.Theme.current.primary, 1.1) : root.Theme.current.primary
    }
}
