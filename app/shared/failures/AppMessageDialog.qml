pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The app's small standard dialog: an error message with one button, or a yes/no
// confirmation (deletion, stopping a recording, joining a team) with the keys each caller's
// tests look for, in the order every dialog of the App has.
ThemedDialog {
    id: root
    objectName: "shared.message_dialog"
    required property AppMessageDialogs dialogs

    readonly property bool stopRecording:
        root.dialogs.kind === AppMessageDialogs.StopRecordingConfirmation
    readonly property bool confirmation: root.dialogs.kind !== AppMessageDialogs.ErrorMessage
    readonly property bool invitation:
        root.dialogs.kind === AppMessageDialogs.InvitationConfirmation

    width: Math.min(440, Overlay.overlay ? Overlay.overlay.width - 48 : 440)
    topPadding: 16
    closePolicy: root.dialogs.dismissible ? (Popup.CloseOnEscape | Popup.CloseOnPressOutside)
                                          : Popup.NoAutoClose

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

    // A prompt that a link opened comes while the user may be typing elsewhere. It has no
    // default button, so Enter does nothing, and its confirming button answers only once the
    // prompt has held the keyboard for a moment, which the state holder times from here.
    readonly property bool keyboardHeld: root.opened && root.activeFocus && message.Window.active
    onKeyboardHeldChanged: root.dialogs.setKeyboardHeld(root.keyboardHeld)
    acceptOnEnter: !root.dialogs.fromOutside
    acceptEnabled: root.dialogs.confirmEnabled

    header: AppLabel {
        objectName: "shared.message_dialog.title"
        text: root.dialogs.title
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
        AppLabel {
            id: message
            objectName: "shared.message_dialog.message"
            width: root.availableWidth
            text: root.dialogs.message
            color: root.Theme.current.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
    }

    // The answer goes to the state holder, which closes the dialog; Escape and a tap outside
    // dismiss it without one.
    acceptCloses: false
    rejectCloses: false
    onConfirmRequested: root.dialogs.answer(true)
    onRejectRequested: root.dialogs.answer(false)
    rejectText: root.confirmation ? qsTr("Cancel") : qsTr("Close")
    rejectKey: !root.confirmation ? "shared.error_dialog.close_button"
             : root.stopRecording ? "session.media.stop_recording_cancel_button"
             : root.invitation ? "membership.invitation_dialog.cancel_button"
             : "session.deletion_dialog.cancel_button"
    acceptText: !root.confirmation ? "" : root.invitation ? qsTr("Join") : qsTr("Confirm")
    acceptKey: root.stopRecording ? "session.media.stop_recording_confirm_button"
             : root.invitation ? "membership.invitation_dialog.join_button"
             : "session.deletion_dialog.confirm_button"
    danger: root.stopRecording
}
