pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The frame of every settings page: an app bar with the back button and the title over a
// scrolling column at most 720 wide, centred on the page's background.
Item {
    id: root

    required property AppRouterController router
    required property string title
    /// The back button's key.
    property string backKey: "settings.back_button"
    /// The column's items.
    default property alias content: column.data

    Rectangle {
        anchors.fill: parent
        color: root.Theme.current.background
    }

    Rectangle {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        color: root.Theme.current.surface
        z: 1

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 16
            spacing: 4

            ToolButton {
                objectName: root.backKey
                ToolTip.visible: hovered
                ToolTip.text: qsTr("Back")
                contentItem: MdiIcon {
                    codePoint: 0xF004D
                    size: 22
                    color: root.Theme.current.onSurface
                }
                onClicked: root.router.pop()
            }
            AppLabel {
                objectName: "settings.app_bar.title"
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

    Flickable {
        id: flick
        objectName: "settings.page.list"
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        contentWidth: width
        contentHeight: column.implicitHeight + 48
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        ColumnLayout {
            id: column
            x: Math.max(16, (flick.width - width) / 2)
            y: 24
            width: Math.min(720, flick.width - 32)
            spacing: 0
        }
    }
}
