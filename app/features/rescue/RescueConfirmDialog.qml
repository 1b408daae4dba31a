import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// Asks before an action runs. It is open while the cubit confirms an action; closing it any
// other way than by its buttons counts as no choice.
Dialog {
    id: root
    required property SplashRescueCubit cubit
    readonly property int kind: root.cubit.confirmingAction
    objectName: "rescue.page.confirm_dialog"
    function pick(german: string, english: string): string {
        return root.cubit.english ? english : german
    }
    modal: true
    padding: 16
    // Opened and closed by hand: Escape or a tap outside closes a popup and would break a binding
    // of `visible`.
    onKindChanged: root.kind >= 0 ? root.open() : root.close()
    width: Math.min(480, parent ? parent.width - 48 : 480)
    title: root.kind >= 0 ? root.cubit.actions[root.kind].title : ""
    onClosed: root.cubit.dismiss()

    background: Rectangle {
        color: "#1c1f24"
        radius: 12
        border.color: "#2e333a"
    }
    header: Label {
        text: root.title
        color: "#f2f2f2"
        font.bold: true
        font.pixelSize: 18
        padding: 16
        wrapMode: Text.WordWrap
    }

    contentItem: Text {
        objectName: "rescue.page.confirm_dialog.text"
        text: root.cubit.confirmationText
        color: "#f2f2f2"
        wrapMode: Text.WordWrap
    }

    footer: RowLayout {
        spacing: 8
        Item {
            Layout.fillWidth: true
        }
        Button {
            objectName: "rescue.page.confirm_dialog.cancel"
            flat: true
            palette.buttonText: "#f2f2f2"
            text: root.pick("Abbrechen", "Cancel")
            onClicked: root.cubit.dismiss()
        }
        Button {
            objectName: "rescue.page.confirm_dialog.confirm"
            Layout.rightMargin: 12
            Layout.bottomMargin: 12
            enabled: root.cubit.canConfirm
            text: root.kind >= 0 ? root.cubit.actions[root.kind].confirmLabel : ""
            palette.button: "#b3261e"
            palette.buttonText: "#ffffff"
            onClicked: root.cubit.confirm()
        }
    }
}
