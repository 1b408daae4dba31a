import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// Asks before an action runs. It is open while the cubit confirms an action; closing it any
// other way than by its buttons counts as no choice.
Dialog {
    id: root
    required property SplashRescueCubit cubit
    readonly property bool confirming: root.cubit.confirming
    objectName: "rescue.page.confirm_dialog"
    modal: true
    padding: 16
    // Opened and closed by hand: Escape or a tap outside closes a popup and would break a binding
    // of `visible`.
    onConfirmingChanged: root.confirming ? root.open() : root.close()
    width: Math.min(480, parent ? parent.width - 48 : 480)
    title: root.cubit.confirmationTitle
    onClosed: root.cubit.dismiss()

    background: Rectangle {
        color: root.Theme.current.surface
        radius: 12
        border.color: root.Theme.current.outline
    }
    header: Label {
        text: root.title
        color: root.Theme.current.onSurface
        font.bold: true
        font.pixelSize: 18
        padding: 16
        wrapMode: Text.WordWrap
    }

    contentItem: Text {
        objectName: "rescue.page.confirm_dialog.text"
        text: root.cubit.confirmationText
        color: root.Theme.current.onSurface
        wrapMode: Text.WordWrap
    }

    footer: RowLayout {
        spacing: 8
        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "rescue.page.confirm_dialog.cancel"
            Layout.bottomMargin: 12
            flat: true
            palette.buttonText: root.Theme.current.onSurface
            text: qsTr("Cancel")
            onClicked: root.cubit.dismiss()
        }
        Button {
            objectName: "rescue.page.confirm_dialog.confirm"
            Layout.rightMargin: 12
            Layout.bottomMargin: 12
            enabled: root.cubit.canConfirm
            text: root.cubit.confirmLabel
            palette.button: root.Theme.current.error
            palette.buttonText: root.Theme.current.onError
            onClicked: root.cubit.confirm()
        }
    }
}
