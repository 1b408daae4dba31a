import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Rescue

// Asks before an action runs. It is open while the cubit confirms an action; closing it any
// other way than by its buttons counts as no choice.
ThemedDialog {
    id: root
    required property SplashRescueCubit cubit
    readonly property bool confirming: root.cubit.confirming
    objectName: "rescue.page.confirm_dialog"
    padding: 16
    // Opened and closed by hand: Escape or a tap outside closes a popup and would break a binding
    // of `visible`.
    onConfirmingChanged: root.confirming ? root.open() : root.close()
    width: Math.min(480, Overlay.overlay ? Overlay.overlay.width - 48 : 480)
    title: root.cubit.confirmationTitle
    onClosed: root.cubit.dismiss()

    contentItem: Text {
        objectName: "rescue.page.confirm_dialog.text"
        text: root.cubit.confirmationText
        color: root.Theme.current.onSurface
        wrapMode: Text.WordWrap
    }

    rejectText: qsTr("Cancel")
    rejectKey: "rescue.page.confirm_dialog.cancel"
    rejectCloses: false
    onRejectRequested: root.cubit.dismiss()
    acceptText: root.cubit.confirmLabel
    acceptKey: "rescue.page.confirm_dialog.confirm"
    acceptEnabled: root.cubit.canConfirm
    acceptCloses: false
    danger: true
    onConfirmRequested: root.cubit.confirm()
}
