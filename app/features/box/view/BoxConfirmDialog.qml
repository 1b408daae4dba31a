import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Box

// A question with "Cancel" and a confirming button, keyed "<keyPrefix>_cancel_button" and
// "<keyPrefix>_confirm_button" unless the page names their keys; a tap outside does not close it
// unless the page allows it.
ThemedDialog {
    id: root

    property string text
    required property string keyPrefix
    property string cancelKey: root.keyPrefix + "_cancel_button"
    property string confirmKey: root.keyPrefix + "_confirm_button"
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
