import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The app bar of the legal pages: a back button that leaves the page, and the title.
Rectangle {
    id: root

    property AppRouterController router: null
    property string title: ""
    property string backKey: "legal.back_button"

    height: 56
    color: root.Theme.current.surface

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        spacing: 4

        ToolButton {
            objectName: root.backKey
            visible: root.router !== null && root.router.depth > 1
            contentItem: MdiIcon {
                codePoint: 0xF004D
                size: 22
                color: root.Theme.current.onSurface
            }
            onClicked: root.router.pop()
        }
        AppLabel {
            Layout.fillWidth: true
            Layout.leftMargin: 8
            text: root.title
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: root.Theme.current.onSurface
            elide: Text.ElideRight
        }
    }
    Rectangle {
        anchors.bottom: parent.bottom
        width: parent.width
        height: 1
        color: root.Theme.current.divider
    }
}
