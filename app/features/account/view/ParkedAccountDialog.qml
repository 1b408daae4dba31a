pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Account

// The questions about a parked account's changes: keep them or delete them to sign in with
// another account ("switch"), and the final confirmation of the deletion ("discard").
ThemedDialog {
    id: root

    required property ParkedAccountDialogs dialogs

    readonly property bool switching: root.dialogs.kind === AccountKinds.SwitchAccount

    objectName: root.switching ? "login.parked_account.switch_dialog"
                               : "login.parked_account.discard_confirm_dialog"
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    width: Math.min(500, Overlay.overlay ? Overlay.overlay.width - 48 : 500)

    // Opened and closed imperatively: a binding on `visible` breaks when the popup closes itself.
    Component.onCompleted: if (root.dialogs.open) root.open()
    Connections {
        target: root.dialogs
        function onChanged() {
            if (root.dialogs.open && !root.visible)
                root.open();
            else if (!root.dialogs.open && root.visible)
                root.close();
        }
    }
    // A tap outside or Escape answers like keeping the changes.
    onClosed: if (root.dialogs.open) root.dialogs.dismiss()

    header: RowLayout {
        spacing: 12
        MdiIcon {
            Layout.leftMargin: 24
            Layout.topMargin: 24
            codePoint: root.switching ? 0xF0164 : 0xF0026
            size: 24
            color: root.switching ? root.Theme.current.onSurfaceVariant : root.Theme.current.error
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 24
            Layout.rightMargin: 24
            text: root.switching ? qsTr("Changes of another account") : qsTr("Discard changes?")
            color: root.Theme.current.onSurface
            font.pixelSize: 18
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
        }
    }

    contentItem: AppLabel {
        objectName: root.objectName + ".body"
        text: root.dialogs.body
        wrapMode: Text.WordWrap
        color: root.Theme.current.onSurfaceVariant
        font.pixelSize: 14
        lineHeight: 1.15
    }

    footer: Item {
        implicitHeight: buttons.implicitHeight + 24
        RowLayout {
            id: buttons
            anchors.right: parent.right
            anchors.rightMargin: 20
            anchors.top: parent.top
            spacing: 8

            AppButton {
                objectName: root.switching ? "login.parked_account.switch_dialog.discard_button"
                                           : "login.parked_account.discard_confirm_dialog.cancel_button"
                variant: AppButton.Text
                textColor: root.switching ? root.Theme.current.error : root.Theme.current.primary
                text: root.switching ? qsTr("Delete and sign in") : qsTr("Cancel")
                onClicked: root.dialogs.answer(root.switching)
            }
            AppButton {
                objectName: root.switching ? "login.parked_account.switch_dialog.keep_button"
                                           : "login.parked_account.discard_confirm_dialog.confirm_button"
                fillColor: root.switching ? root.Theme.current.primary : root.Theme.current.error
                textColor: root.switching ? "white" : root.Theme.current.onError
                text: root.switching ? qsTr("Keep for %1").arg(root.dialogs.label)
                                     : qsTr("Delete for good")
                onClicked: root.dialogs.answer(!root.switching)
            }
        }
    }
}
