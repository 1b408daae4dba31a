pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RosterClaim

// The bottom sheet in which a player types the 8-character invitation code from his coach, or
// pastes the whole link; a code that stands for a claim link opens the roster claim page.
Item {
    id: root

    required property AppRouterController router
    /// The code's state, with the hosts it resolves against.
    required property InviteCodeForm form

    function open() {
        codeField.text = "";
        sheet.open();
    }

    Connections {
        target: root.form
        function onResolved(token) {
            sheet.close();
            root.router.push(root.form.claimLocation(token));
        }
    }

    Popup {
        id: sheet
        parent: Overlay.overlay
        width: parent ? Math.min(520, parent.width) : 520
        height: content.implicitHeight + topPadding + bottomPadding
        x: parent ? (parent.width - width) / 2 : 0
        y: parent ? parent.height - height : 0
        modal: true
        focus: true
        padding: 24
        topPadding: 10
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        onOpened: codeField.forceActiveFocus()
        onClosed: root.form.dismiss()

        Overlay.modal: Rectangle {
            color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
        }
        background: Rectangle {
            color: root.Theme.current.surface
            radius: 16
            Rectangle {
                anchors.left: parent.left
                anchors.right: parent.right
                anchors.bottom: parent.bottom
                height: 16
                color: root.Theme.current.surface
            }
        }

        ColumnLayout {
            id: content
            objectName: "roster_claim.invite_code.sheet"
            anchors.left: parent.left
            anchors.right: parent.right
            spacing: 10

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.bottomMargin: 6
                width: 36
                height: 4
                radius: 2
                color: root.Theme.current.outline
            }
            Label {
                objectName: "roster_claim.invite_code.title"
                Layout.fillWidth: true
                text: qsTr("Enter invitation code")
                color: root.Theme.current.onSurface
                font.pixelSize: 20
                font.weight: Font.DemiBold
            }
            Label {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: qsTr("Got an 8-character code from your coach? Enter it here — you can also paste the whole link.")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 14
            }
            Label {
                Layout.topMargin: 6
                text: qsTr("Code")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 13
            }
            AppTextField {
                id: codeField
                objectName: "roster_claim.invite_code.field"
                Layout.fillWidth: true
                inputMethodHints: Qt.ImhNoPredictiveText | Qt.ImhNoAutoUppercase
                font.letterSpacing: 1.5
                onTextEdited: root.form.edited()
                onAccepted: root.form.submit(text)
            }
            AppLabel {
                objectName: "roster_claim.invite_code.error"
                Layout.fillWidth: true
                visible: root.form.errorText.length > 0
                wrapMode: Text.WordWrap
                text: root.form.errorText
                color: root.Theme.current.error
                font.pixelSize: 13
            }
            AppButton {
                objectName: "roster_claim.invite_code.submit_button"
                Layout.fillWidth: true
                Layout.topMargin: 8
                enabled: !root.form.busy
                busy: root.form.busy
                text: qsTr("Continue")
                onClicked: root.form.submit(codeField.text)
            }
            AppButton {
                objectName: "roster_claim.invite_code.cancel_button"
                Layout.alignment: Qt.AlignHCenter
                variant: AppButton.Text
                text: qsTr("Cancel")
                onClicked: sheet.close()
            }
        }
    }
}
