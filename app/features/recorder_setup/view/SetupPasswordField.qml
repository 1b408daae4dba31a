import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A password entry with an eye button at its end that shows or hides what is typed; hidden
// when it is made. An icon may stand in front of it.
AppTextField {
    id: root

    property bool hidden: true
    property string toggleKey
    // The icon in front of the text; none when 0.
    property int leadingCodePoint: 0

    echoMode: root.hidden ? TextInput.Password : TextInput.Normal
    passwordCharacter: "•"
    leftPadding: root.leadingCodePoint !== 0 ? 40 : 12
    rightPadding: 44

    MdiIcon {
        objectName: root.objectName !== "" ? root.objectName + ".icon" : ""
        visible: root.leadingCodePoint !== 0
        anchors.left: parent.left
        anchors.leftMargin: 12
        anchors.verticalCenter: parent.verticalCenter
        codePoint: root.leadingCodePoint
        size: 20
        color: root.Theme.current.onSurfaceVariant
    }

    ToolButton {
        objectName: root.toggleKey
        anchors.right: parent.right
        anchors.verticalCenter: parent.verticalCenter
        width: 40
        height: 40
        focusPolicy: Qt.NoFocus
        contentItem: MdiIcon {
            codePoint: root.hidden ? 0xF0208 : 0xF0209
            size: 20
            color: root.Theme.current.onSurfaceVariant
        }
        onClicked: root.hidden = !root.hidden
    }
}
