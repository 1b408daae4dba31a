pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RosterClaim

// Where a claim link lands: the team's free slots to pick from, self registration where the
// team allows it, and what came of the claim. The bodies follow the claim container's state.
Item {
    id: root

    required property RosterClaimLandingHost host
    readonly property RosterClaimCubit cubit: root.host.cubit
    readonly property int kind: root.cubit ? root.cubit.kind : RosterClaimKinds.ClaimLoading

    objectName: "roster_claim.page"

    VignetteBackground {
        anchors.fill: parent
    }

    Rectangle {
        id: bar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        color: root.Theme.current.surface

        AbstractButton {
            id: closeButton
            objectName: "roster_claim.close_button"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 8
            width: 40
            height: 40
            hoverEnabled: true
            background: Rectangle {
                radius: 20
                color: closeButton.hovered ? root.Theme.current.surfaceVariant : "transparent"
            }
            contentItem: MdiIcon {
                codePoint: 0xF0156 // close
                size: 22
                color: root.Theme.current.onSurface
            }
            onClicked: root.host.close()
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 60
            text: qsTr("Join the squad")
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: root.Theme.current.onSurface
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: root.Theme.current.divider
        }
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            objectName: "roster_claim.loading"
            anchors.centerIn: parent
            visible: root.kind === RosterClaimKinds.ClaimLoading || root.kind === RosterClaimKinds.AlreadyJoined
            running: visible
            palette.dark: root.Theme.current.primary
            palette.text: root.Theme.current.primary
        }

        Repeater {
            model: root.kind === RosterClaimKinds.NeedsAuth ? 1 : 0
            RosterClaimNoticeBody {
                objectName: "roster_claim.needs_auth"
                width: body.width
                height: body.height
                codePoint: 0xF0009 // account-circle
                accent: root.Theme.current.primary
                headline: qsTr("Join %1").arg(root.cubit.teamName)
                message: qsTr("Sign in or create an account to pick your slot in the squad.")
                buttonKey: "roster_claim.sign_in_button"
                buttonText: qsTr("Sign in")
                onActivated: root.host.signIn()
            }
        }

        Repeater {
            model: root.kind === RosterClaimKinds.ClaimReady || root.kind === RosterClaimKinds.ClaimSubmitting ? 1 : 0
            RosterClaimSlotPickBody {
                width: body.width
                height: body.height
                cubit: root.cubit
            }
        }

        Repeater {
            model: root.kind === RosterClaimKinds.SelfRegister ? 1 : 0
            RosterClaimSelfRegisterBody {
                width: body.width
                height: body.height
                cubit: root.cubit
                host: root.host
            }
        }

        Repeater {
            model: root.kind === RosterClaimKinds.ClaimSuccess ? 1 : 0
            RosterClaimNoticeBody {
                objectName: "roster_claim.success"
                width: body.width
                height: body.height
                codePoint: root.cubit.successPending ? 0xF051F /* timer-sand */
                                                     : 0xF05E0 /* check-circle */
                accent: root.cubit.successPending ? root.Theme.current.tertiary
                                                  : root.Theme.current.successOutline
                headline: root.cubit.successPending
                          ? qsTr("Your approval was requested")
                          : (root.cubit.successNumber.length > 0
                             ? qsTr("You are now #%1 in %2").arg(root.cubit.successNumber)
                                   .arg(root.cubit.teamName)
                             : qsTr("You are now part of %1").arg(root.cubit.teamName))
                message: root.cubit.successPending
                         ? qsTr("You will see team content and highlights after your coach approves you.")
                         : root.cubit.orgName
                buttonKey: "roster_claim.continue_button"
                buttonText: qsTr("Continue")
                onActivated: root.host.goHome()
            }
        }

        Repeater {
            model: root.kind === RosterClaimKinds.ClaimError ? 1 : 0
            RosterClaimNoticeBody {
                id: failureNotice
                readonly property int failure: root.cubit.failure
                readonly property bool retries: failureNotice.failure === RosterClaimKinds.ClaimNetworkFailure
                                                || failureNotice.failure === RosterClaimKinds.UnknownClaimFailure
                objectName: "roster_claim.error." + root.cubit.reason
                width: body.width
                height: body.height
                codePoint: 0xF0028 // alert-circle
                accent: root.Theme.current.error
                headline: failureNotice.failure === RosterClaimKinds.TokenInvalid ? qsTr("Invalid link")
                        : failureNotice.failure === RosterClaimKinds.SlotNotFound ? qsTr("Slot no longer available")
                        : failureNotice.failure === RosterClaimKinds.ClaimNetworkFailure ? qsTr("Connection error")
                        : failureNotice.failure === RosterClaimKinds.NotAuthenticated ? qsTr("Not signed in")
                        : qsTr("Something went wrong")
                message: failureNotice.failure === RosterClaimKinds.TokenInvalid
                         ? qsTr("This invitation link has expired or was revoked. Ask your coach for a new one.")
                         : failureNotice.failure === RosterClaimKinds.SlotNotFound ? qsTr("This slot does not exist anymore.")
                         : failureNotice.failure === RosterClaimKinds.ClaimNetworkFailure
                           ? qsTr("We could not reach the server. Check your connection and try again.")
                         : failureNotice.failure === RosterClaimKinds.NotAuthenticated ? qsTr("Please sign in to pick your slot.")
                         : qsTr("We could not complete your join. Try again or contact support.")
                buttonKey: failureNotice.retries ? "roster_claim.retry_button" : "roster_claim.continue_button"
                buttonText: failureNotice.retries ? qsTr("Try again") : qsTr("Continue")
                onActivated: failureNotice.retries ? root.cubit.retryClaim() : root.host.goHome()
            }
        }
    }
}
