import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Box

// A dialog with a title, a text and one "OK" button; a tap outside does not close it.
ThemedDialog {
    id: root

    property string text
    required property string okKey

    closePolicy: Popup.CloseOnEscape

    AppLabel {
        width: parent ? parent.width : implicitWidth
        text: root.text
        wrapMode: Text.WordWrap
        color: root.Theme.current.onSurface
    }

    acceptText: qsTr("OK")
    acceptKey: root.okKey
}
