import QtQuick
import QtQuick.Controls
import Zavro

// Stands where the box admin sign-in will open: titled, saying that the sign-in is not in this
// version yet, and closed by its button.
ThemedDialog {
    id: root

    objectName: "box.admin_sign_in.placeholder"
    title: qsTr("Sign in as box admin")

    Label {
        width: parent ? parent.width : implicitWidth
        text: qsTr("The box admin sign-in is not part of this version yet.")
        wrapMode: Text.WordWrap
        color: root.theme.onSurface
    }

    footer: DialogButtonBox {
        background: null
        Button {
            objectName: "box.admin_sign_in.placeholder.ok_button"
            text: qsTr("OK")
            flat: true
            DialogButtonBox.buttonRole: DialogButtonBox.AcceptRole
        }
    }
}
