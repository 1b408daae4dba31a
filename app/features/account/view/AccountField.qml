pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// A labelled entry of the account sheets: the label above, the field, and below it the helper
// text or, once a submission was tried, the field's message in the error colour.
ColumnLayout {
    id: root

    required property string key
    property string label: ""
    property string helper: ""
    property string error: ""
    property alias field: input
    property alias text: input.text
    property alias echoMode: input.echoMode
    property alias inputMethodHints: input.inputMethodHints
    property alias rightPadding: input.rightPadding
    default property alias trailing: trailingSlot.data

    /// The user changed the text (not a binding).
    signal edited()
    signal accepted()

    spacing: 4
    Layout.fillWidth: true

    AppLabel {
        text: root.label
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: root.error.length > 0 ? root.Theme.current.error : root.Theme.current.onSurfaceVariant
    }
    AppTextField {
        id: input
        objectName: root.key
        Layout.fillWidth: true
        onTextEdited: root.edited()
        onAccepted: root.accepted()
        Item {
            id: trailingSlot
            anchors.right: parent.right
            anchors.verticalCenter: parent.verticalCenter
            width: childrenRect.width
            height: parent.height
        }
    }
    AppLabel {
        objectName: root.key + ".message"
        Layout.fillWidth: true
        visible: text.length > 0
        text: root.error.length > 0 ? root.error : root.helper
        font.pixelSize: 12
        wrapMode: Text.WordWrap
        color: root.error.length > 0 ? root.Theme.current.error : root.Theme.current.onSurfaceVariant
    }
}
