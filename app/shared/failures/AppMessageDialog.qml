pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// The app's small standard dialog: an error message with one button, or a yes/no
// confirmation (deletion, stopping a recording, joining a team) with the keys each caller's
// tests look for.
Dialog {
    id: root
    objectName: "shared.message_dialog"
    required property AppMessageDialogs dialogs

    readonly property bool stopRecording:
        root.dialogs.kind === AppMessageDialogs.StopRecordingConfirmation
    readonly property bool confirmation: root.dialogs.kind !== AppMessageDialogs.ErrorMessage
    readonly property bool invitation:
        root.dialogs.kind === AppMessageDialogs.InvitationConfirmation

    modal: true
    anchors.centerIn: Overlay.overlay
    width: Math.min(440, root.parent ? root.parent.width - 48 : 440)
    padding: 24
    topPadding: 16
    closePolicy: root.dialogs.dismissible ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
                                          : Popup.NoAutoClose
    palette.windowText: root.Theme.current.onSurface
    palette.buttonText: root.Theme.current.primary
    palette.button: root.Theme.current.surface

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
    }

    // Opened and closed imperatively: a binding on `visible` breaks when the popup closes itself.
    Connections {
        target: root.dialogs
        function onChanged() {
            if (root.dialogs.open)
                root.open();
            else
                root.close();
        }
    }
    onClosed: if (root.dialogs.open) root.dialogs.dismiss()

    background: Rectangle {
        radius: 20
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
        border.width: 1
    }

    header: Label {
        objectName: "shared.message_dialog.title"
        text: root.dialogs.title
        textFormat: Text.PlainText
        color: root.Theme.current.onSurface
        font.pixelSize: 20
        font.weight: Font.DemiBold
        wrapMode: Text.WordWrap
        padding: 24
        bottomPadding: 0
    }

    contentItem: ScrollView {
        implicitHeight: Math.min(message.implicitHeight, 320)
        clip: true
        Label {
            id: message
            objectName: "shared.message_dialog.message"
            width: root.availableWidth
            text: root.dialogs.message
            // Messages may carry names from the cloud: never read as markup.
            textFormat: Text.PlainText
            color: root.Theme.current.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
    }

    component DialogAction: Button {
        id: action
        required property string key
        required property bool value
        property bool outlined: false
        objectName: action.key
        flat: !action.outlined
        leftPadding: 16
        rightPadding: 16
        font.weight: Font.DemiBold
        onClicked: root.dialogs.answer(action.value)
        background: Rectangle {
            implicitHeight: 36
            radius: 18
            color: action.down ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                                         root.Theme.current.primary.b, 0.16)
                               : "transparent"
            border.width: action.outlined ? 1 : 0
            border.color: root.Theme.current.outline
        }
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 24
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 16
            anchors.top: parent.top
            anchors.topMargin: 4
            spacing: 8
            DialogAction {
                visible: !root.confirmation
                key: "shared.error_dialog.close_button"
                value: false
                text: qsTr("close")
            }
            DialogAction {
                visible: root.confirmation
                key: root.stopRecording ? "session.media.stop_recording_cancel_button"
                   : root.invitation ? "membership.invitation_dialog.cancel_button"
                   : "session.deletion_dialog.cancel_button"
                value: false
                outlined: root.stopRecording
                text: qsTr("Cancel")
            }
            DialogAction {
                visible: root.confirmation
                key: root.stopRecording ? "session.media.stop_recording_confirm_button"
                   : root.invitation ? "membership.invitation_dialog.join_button"
                   : "session.deletion_dialog.confirm_button"
                value: true
                outlined: root.stopRecording
                text: root.invitation ? qsTr("Join") : qsTr("Confirm")
            }
        }
    }
}
