import QtQuick
import QtQuick.Controls
import Zavro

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
    /// The confirming button is filled in the error colour.
    property bool danger: false

    signal confirmed()

    closePolicy: Popup.CloseOnEscape

    Label {
        width: parent ? parent.width : implicitWidth
        text: root.text
        wrapMode: Text.WordWrap
        color: root.Theme.current.onSurface
    }

    footer: DialogButtonBox {
        background: null
        Button {
            objectName: root.cancelKey
            text: qsTr("Cancel")
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.RejectRole
        }
        Button {
            id: confirm
            objectName: root.confirmKey
            text: root.confirmText
            flat: !root.danger
            palette.buttonText: root.danger ? root.Theme.current.onError : root.Theme.current.primary
            background: Rectangle {
                visible: root.danger
                radius: 18
                implicitHeight: 36
                implicitWidth: 96
                color: root.Theme.current.error
                opacity: confirm.pressed ? 0.8 : 1
            }
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
    onAccepted: root.confirmed()
}
