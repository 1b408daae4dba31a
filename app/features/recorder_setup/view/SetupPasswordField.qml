import QtQuick
import QtQuick.Controls
import Zavro

// A password entry with an eye button at its end that shows or hides what is typed; hidden
// when it is made.
AppTextField {
    id: root

    property bool hidden: true
    property string toggleKey

    echoMode: root.hidden ? TextInput.Password : TextInput.Normal
    passwordCharacter: "•"
    rightPadding: 44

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
            color: root.theme.onSurfaceVariant
        }
        onClicked: root.hidden = !root.hidden
    }
}
