import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// Asks before a session is deleted for every member of the team. `answered(true)` on Delete,
// `answered(false)` on Cancel, Escape or a tap outside.
ThemedDialog {
    id: root

    property string sessionName: ""

    signal answered(bool confirmed)

    objectName: "session.deletion_dialog"
    title: qsTr("Delete session?")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: AppLabel {
        objectName: "session.deletion_dialog.body"
        text: qsTr("“%1” and all its videos, scenes and events will be deleted for every team member. Shared links will stop working.").arg(root.sessionName)
        color: root.Theme.current.onSurface
        wrapMode: Text.WordWrap
    }
    rejectText: qsTr("Cancel")
    rejectKey: "session.deletion_dialog.cancel_button"
    acceptText: qsTr("Delete")
    acceptKey: "session.deletion_dialog.confirm_button"
    danger: true
    onAccepted: root.answered(true)
    onRejected: root.answered(false)
}
