import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// A yes-or-no question before local data is deleted: Cancel answers no, the red button yes. The page
// names the dialog and both buttons' keys in full, so the key tools find where each is placed.
ThemedDialog {
    id: root

    required property string cancelKey
    required property string confirmKey
    property string body
    property string confirmText: qsTr("Delete")

    signal answered(bool confirmed)

    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: AppLabel {
        objectName: root.objectName + ".body"
        text: root.body
        color: root.Theme.current.onSurface
        wrapMode: Text.WordWrap
        lineHeight: 1.15
    }
    rejectText: qsTr("Cancel")
    rejectKey: root.cancelKey
    acceptText: root.confirmText
    acceptKey: root.confirmKey
    danger: true
    onAccepted: root.answered(true)
    onRejected: root.answered(false)
}
