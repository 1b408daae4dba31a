import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Box

// A question with "Cancel" and a confirming button. The page names both buttons' keys in full, so
// the key tools find where each is placed; a tap outside does not close it unless the page allows it.
ThemedDialog {
    id: root

    property string text
    required property string cancelKey
    required property string confirmKey
    required property string confirmText

    signal confirmed()

    closePolicy: Popup.CloseOnEscape

    AppLabel {
        width: parent ? parent.width : implicitWidth
        text: root.text
        wrapMode: Text.WordWrap
        color: root.Theme.current.onSurface
    }

    rejectText: qsTr("Cancel")
    rejectKey: root.cancelKey
    acceptText: root.confirmText
    acceptKey: root.confirmKey
    onAccepted: root.confirmed()
}
