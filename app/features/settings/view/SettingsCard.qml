import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// A rounded panel in the surface container colour with a title in the primary colour over its
// content.
Rectangle {
    id: root

    required property string title
    default property alias content: body.data

    Layout.fillWidth: true
    Layout.leftMargin: 16
    Layout.rightMargin: 16
    implicitHeight: body.implicitHeight + 32
    radius: 12
    color: root.Theme.current.surfaceVariant
    border.width: 1
    border.color: root.Theme.current.cardBorder

    ColumnLayout {
        id: body
        x: 16
        y: 16
        width: parent.width - 32
        spacing: 10

        AppLabel {
            Layout.fillWidth: true
            text: root.title
            font.pixelSize: 15
            font.weight: Font.DemiBold
            color: root.Theme.current.primary
        }
    }
}
