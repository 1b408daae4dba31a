import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// Asks before a session is deleted for every member of the team. `answered(true)` on Delete,
// `answered(false)` on Cancel; a tap outside closes it without an answer.
ThemedDialog {
    id: root

    property string sessionName: ""

    signal answered(bool confirmed)

    objectName: "session.deletion_dialog"
    title: qsTr("Delete session?")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: Label {
        objectName: "session.deletion_dialog.body"
        text: qsTr("“%1” and all its videos, scenes and events will be deleted for every team member. Shared links will stop working.").arg(root.sessionName)
        color: root.Theme.current.onSurface
        wrapMode: Text.WordWrap
    }
    footer: Item {
        implicitHeight: 72
        RowLayout {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            AppButton {
                objectName: "session.deletion_dialog.cancel_button"
                variant: "outlined"
                text: qsTr("Cancel")
                onClicked: {
                    root.answered(false);
                    root.close();
                }
            }
            AppButton {
                objectName: "session.deletion_dialog.confirm_button"
                text: qsTr("Delete")
                background: Rectangle {
                    radius: height / 2
                    color: root.Theme.current.error
                }
                onClicked: {
                    root.answered(true);
                    root.close();
                }
            }
        }
    }
}
