pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RosterClaim

// The form in which a player adds himself to the team's roster: his name (pre-filled with the
// signed-in user's), an optional shirt number and position.
Item {
    id: root

    required property RosterClaimCubit cubit
    required property RosterClaimLandingHost host
    readonly property bool busy: root.cubit.submitting
    readonly property int failure: root.cubit.failure
    property bool nameMissing: false

    objectName: "roster_claim.self_register"

    function submit() {
        root.nameMissing = !root.cubit.submitForm(nameField.text, numberField.text,
                                                  positionField.text);
    }
    function failureText() {
        if (root.failure === RosterClaimKinds.SelfRegistrationDisabled)
            return qsTr("This team does not allow players to add themselves. Ask your coach to put you on the squad.");
        if (root.failure === RosterClaimKinds.ClaimNetworkFailure)
            return qsTr("We could not reach the server. Check your connection and try again.");
        if (root.failure === RosterClaimKinds.NotAuthenticated)
            return qsTr("Please sign in to pick your slot.");
        return qsTr("That did not work. Please try again.");
    }

    // A user name that arrives later fills the field while it is still empty.
    Connections {
        target: root.host
        function onCubitChanged() {
            if (nameField.text.trim().length === 0 && root.host.userName.length > 0) {
                nameField.text = root.host.userName;
                nameField.cursorPosition = nameField.text.length;
            }
        }
    }

    Flickable {
        anchors.fill: parent
        contentHeight: Math.max(height, card.height + 48)
        clip: true
        boundsBehavior: Flickable.StopAtBounds

        RosterClaimCard {
            id: card
            width: Math.min(root.width - 48, 520)
            height: form.implicitHeight + 2 * padding
            x: (root.width - width) / 2
            y: Math.max(24, (root.height - height) / 2)

            ColumnLayout {
                id: form
                width: card.width - 2 * card.padding
                spacing: 10

                RosterClaimHeroIcon {
                    Layout.alignment: Qt.AlignHCenter
                    codePoint: 0xF0014 // account-plus
                }
                RosterClaimOrgBadge {
                    Layout.alignment: Qt.AlignHCenter
                    maxWidth: form.width
                    name: root.cubit.orgName
                }
                AppLabel {
                    Layout.fillWidth: true
                    Layout.bottomMargin: 6
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("Become part of %1").arg(root.cubit.teamName)
                    color: root.Theme.current.onSurface
                    font.pixelSize: 22
                    font.weight: Font.DemiBold
                }

                Label {
                    text: qsTr("Your name")
                    color: root.Theme.current.onSurfaceVariant
                    font.pixelSize: 13
                }
                AppTextField {
                    id: nameField
                    objectName: "roster_claim.self_register.name_field"
                    Layout.fillWidth: true
                    enabled: !root.busy
                    text: root.host.userName
                    inputMethodHints: Qt.ImhNoPredictiveText
                    onTextEdited: root.nameMissing = false
                    onAccepted: numberField.forceActiveFocus()
                }
                Label {
                    objectName: "roster_claim.self_register.name_error"
                    visible: root.nameMissing
                    text: qsTr("Please enter your name.")
                    color: root.Theme.current.error
                    font.pixelSize: 13
                }

                Label {
                    Layout.topMargin: 4
                    text: qsTr("Shirt number (optional)")
                    color: root.Theme.current.onSurfaceVariant
                    font.pixelSize: 13
                }
                AppTextField {
                    id: numberField
                    objectName: "roster_claim.self_register.number_field"
                    Layout.fillWidth: true
                    enabled: !root.busy
                    inputMethodHints: Qt.ImhDigitsOnly
                    onAccepted: positionField.forceActiveFocus()
                }
                AppLabel {
                    objectName: "roster_claim.self_register.taken_hint"
                    Layout.fillWidth: true
                    visible: root.cubit.takenNumbers.length > 0
                    wrapMode: Text.WordWrap
                    // Qt 6.4's linter knows no array methods on a string list.
                    text: qsTr("Already taken: %1").arg(root.cubit.takenNumbers.join(", ")) // qmllint disable type
                    color: root.Theme.current.onSurfaceVariant
                    font.pixelSize: 12
                }
                RosterClaimFormNotice {
                    objectName: "roster_claim.self_register.taken_notice"
                    Layout.fillWidth: true
                    visible: root.cubit.isTakenNumber(numberField.text)
                    isError: false
                    text: qsTr("#%1 is already taken in this team. You can continue anyway — your coach will sort it out.")
                              .arg(numberField.text.trim())
                }

                Label {
                    Layout.topMargin: 4
                    text: qsTr("Position (optional)")
                    color: root.Theme.current.onSurfaceVariant
                    font.pixelSize: 13
                }
                AppTextField {
                    id: positionField
                    objectName: "roster_claim.self_register.position_field"
                    Layout.fillWidth: true
                    enabled: !root.busy
                    onAccepted: root.submit()
                }

                RosterClaimFormNotice {
                    objectName: "roster_claim.self_register.failure." + root.cubit.reason
                    Layout.fillWidth: true
                    Layout.topMargin: 4
                    visible: root.failure !== RosterClaimKinds.NoClaimFailure
                    isError: true
                    text: root.failureText()
                }
                AppButton {
                    objectName: "roster_claim.sign_in_button"
                    Layout.alignment: Qt.AlignLeft
                    visible: root.failure === RosterClaimKinds.NotAuthenticated
                    enabled: !root.busy
                    variant: AppButton.Outlined
                    text: qsTr("Sign in")
                    onClicked: root.host.signIn()
                }

                AppButton {
                    objectName: "roster_claim.self_register.submit_button"
                    Layout.fillWidth: true
                    Layout.topMargin: 8
                    enabled: !root.busy
                    busy: root.busy
                    text: qsTr("Add me")
                    onClicked: root.submit()
                }
                AppButton {
                    objectName: "roster_claim.self_register.cancel_button"
                    Layout.alignment: Qt.AlignHCenter
                    variant: AppButton.Text
                    enabled: !root.busy
                    text: "← " + qsTr("Back to the list")
                    onClicked: root.cubit.endSelfRegister()
                }
            }
        }
    }
}
