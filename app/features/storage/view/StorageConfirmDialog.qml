import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// A yes-or-no question before local data is deleted: Cancel answers no, the red button yes.
ThemedDialog {
    id: root

    required property string keyPrefix
    property string body
    property string confirmText: qsTr("Delete")

    signal answered(bool confirmed)

    objectName: root.keyPrefix
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: AppLabel {
        objectName: root.keyPrefix + ".body"
        text: root.body
        color: root.Theme.current.onSurface
        wrapMode: Text.WordWrap
        lineHeight: 1.15
    }
    rejectText: qsTr("Cancel")
    rejectKey: root.keyPrefix + ".cancel_button"
    acceptText: root.confirmText
    acceptKey: root.keyPrefix + ".confirm_button"
    danger: true
    onAccepted: root.answered(true)
    onRejected: root.answered(false)
}
