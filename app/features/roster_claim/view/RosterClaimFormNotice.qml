import QtQuick
import QtQuick.Controls
import Zavro.Shared

// An icon and a text in a tinted rounded box: information, or an error of the form.
Rectangle {
    id: root

    required property bool isError
    property string text

    readonly property color accent: root.isError ? root.Theme.current.error : root.Theme.current.primary

    implicitHeight: label.implicitHeight + 20
    radius: 10
    color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.1)
    border.width: 1
    border.color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.3)

    MdiIcon {
        id: icon
        anchors.left: parent.left
        anchors.leftMargin: 10
        anchors.top: parent.top
        anchors.topMargin: 10
        codePoint: root.isError ? 0xF0028 /* alert-circle */ : 0xF02FD /* information-outline */
        size: 18
        color: root.accent
    }
    AppLabel {
        id: label
        anchors.left: icon.right
        anchors.leftMargin: 8
        anchors.right: parent.right
        anchors.rightMargin: 10
        anchors.top: parent.top
        anchors.topMargin: 10
        wrapMode: Text.WordWrap
        text: root.text
        color: root.Theme.current.onSurface
        font.pixelSize: 13
    }
}
