pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Box

// The box page's app bar: back, the centred title, the link indicator and, once the box told
// of its software, the device information button.
Rectangle {
    id: root

    required property ZavroBoxBloc box

    signal backRequested()
    signal infoRequested()

    implicitHeight: 56
    color: root.Theme.current.surface

    ToolButton {
        objectName: "box.page.back_button"
        anchors.left: parent.left
        anchors.leftMargin: 8
        anchors.verticalCenter: parent.verticalCenter
        Accessible.name: qsTr("Back")
        ToolTip.visible: hovered
        ToolTip.text: qsTr("Back")
        contentItem: BoxGlyph {
            kind: "back"
            color: root.Theme.current.onSurface
        }
        onClicked: root.backRequested()
    }

    Label {
        objectName: "box.page.title"
        anchors.centerIn: parent
        text: qsTr("Zavro Box")
        font.pixelSize: 18
        font.weight: Font.DemiBold
        color: root.Theme.current.onSurface
    }

    RowLayout {
        anchors.right: parent.right
        anchors.rightMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        spacing: 6

        BoxGlyph {
            objectName: "box.page.connection_icon." + kind
            Layout.preferredWidth: 20
            Layout.preferredHeight: 20
            kind: root.box.connected ? "check_circle" : "cancel"
            color: root.box.connected ? root.Theme.current.noticeSuccess : root.Theme.current.error
        }
        Label {
            objectName: "box.page.connection_text"
            text: root.box.connected ? qsTr("Connected") : qsTr("Disconnected")
            color: root.Theme.current.onSurface
        }
        ToolButton {
            objectName: "box.device_info_button"
            visible: root.box.hasBoxInfo
            Accessible.name: qsTr("Device Info")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Device Info")
            contentItem: BoxGlyph {
                kind: "info"
                color: root.Theme.current.onSurface
            }
            onClicked: root.infoRequested()
        }
    }

    Rectangle {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        height: 1
        color: root.Theme.current.divider
    }
}
