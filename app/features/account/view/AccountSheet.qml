pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Account

// The account sheet: the sign-in and sign-up tabs, the fields with their messages, the terms
// on sign-up, the error text, the submit button and, on sign-in, the forgot-password link.
// The container validates and decides; this view renders it and forwards the input.
AccountSheetCard {
    id: root
    objectName: "login.account_sheet.popup"

    required property AccountSheetCubit cubit
    required property AccountSheets sheets
    /// A page pushed from the sheet (a legal document) is up: the sheet steps aside until it
    /// is gone, keeping what was typed.
    property bool covered: false

    property bool stepsAside: false

    // The forgot-password sheet takes the card's place while it is up: a second card peeking
    // out around it reads as clutter. The sheet stays open below, with its fields.
    opacity: root.sheets.forgotPassword !== null ? 0 : 1

    function link(target: string, label: string): string {
        return "<a href=\"" + target + "\"><font color=\"" + root.Theme.current.primary + "\">" + label
                + "</font></a>";
    }
    function focusFirst() {
        if (root.cubit.signUpMode)
            nameField.field.forceActiveFocus();
        else
            emailField.field.forceActiveFocus();
    }

    Component.onCompleted: if (!root.covered) root.open()
    onOpened: root.focusFirst()
    onCoveredChanged: {
        if (root.covered && root.visible) {
            root.stepsAside = true;
            root.close();
        } else if (!root.covered && !root.visible) {
            root.open();
        }
    }
    // A tap outside or Escape ends the sheet; stepping aside for a pushed page does not.
    // The sheet's item goes with the container, so the dismissal waits for this handler's end.
    onClosed: {
        if (root.stepsAside) {
            root.stepsAside = false;
            return;
        }
        const sheets = root.sheets;
        Qt.callLater(() => sheets.dismissAccountSheet());
    }

    contentItem: ColumnLayout {
        objectName: "login.account_sheet"
        spacing: 14

        // The two tabs, as one segmented control.
        Rectangle {
            objectName: "login.account_sheet.mode_tabs"
            Layout.fillWidth: true
            implicitHeight: 42
            radius: 21
            color: "transparent"
            border.color: root.Theme.current.outline
            border.width: 1
            opacity: root.cubit.running ? 0.5 : 1

            RowLayout {
                anchors.fill: parent
                anchors.margins: 3
                spacing: 3
                Repeater {
                    model: [
                        { key: "sign_in", signUp: false, text: qsTr("Sign in") },
                        { key: "sign_up", signUp: true, text: qsTr("Sign up") }
                    ]
                    AbstractButton {
                        id: segment
                        required property var modelData
                        readonly property bool selected: root.cubit.signUpMode === segment.modelData.signUp
                        objectName: "login.account_sheet.mode_tabs." + segment.modelData.key
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        enabled: !root.cubit.running
                        hoverEnabled: true
                        onClicked: root.cubit.setSignUpMode(segment.modelData.signUp)
                        background: Rectangle {
                            radius: height / 2
                            color: segment.selected
                                   ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                                             root.Theme.current.primary.b, root.Theme.current.dark ? 0.3 : 0.16)
                                   : (segment.hovered ? root.Theme.current.surfaceVariant : "transparent")
                        }
                        contentItem: AppLabel {
                            text: segment.modelData.text
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 14
                            font.weight: Font.DemiBold
                            color: segment.selected ? root.Theme.current.primary : root.Theme.current.onSurface
                        }
                    }
                }
            }
        }

        AccountField {
            id: nameField
            visible: root.cubit.signUpMode
            key: "login.account_sheet.display_name_field"
            label: qsTr("Name")
            error: root.cubit.displayNameError
            text: root.cubit.displayName
            onEdited: root.cubit.setDisplayName(nameField.text)
            onAccepted: emailField.field.forceActiveFocus()
        }
        AccountField {
            id: emailField
            key: "login.account_sheet.email_field"
            label: qsTr("Email")
            error: root.cubit.emailError
            text: root.cubit.email
            inputMethodHints: Qt.ImhEmailCharactersOnly | Qt.ImhNoAutoUppercase
                              | Qt.ImhNoPredictiveText
            onEdited: root.cubit.setEmail(emailField.text)
            onAccepted: passwordField.field.forceActiveFocus()
        }
        AccountField {
            id: passwordField
            key: "login.account_sheet.password_field"
            label: qsTr("Password")
            helper: root.cubit.signUpMode ? qsTr("Password must be at least 8 characters") : ""
            error: root.cubit.passwordError
            text: root.cubit.password
            echoMode: root.cubit.passwordHidden ? TextInput.Password : TextInput.Normal
            inputMethodHints: Qt.ImhSensitiveData | Qt.ImhNoPredictiveText
            rightPadding: 44
            onEdited: root.cubit.setPassword(passwordField.text)
            onAccepted: root.cubit.submit()

            ToolButton {
                id: visibility
                objectName: "login.account_sheet.password_visibility_toggle"
                anchors.verticalCenter: parent.verticalCenter
                width: 40
                height: 40
                focusPolicy: Qt.NoFocus
                onClicked: root.cubit.togglePasswordVisibility()
                ToolTip.visible: visibility.hovered
                ToolTip.text: root.cubit.passwordHidden ? qsTr("Show password") : qsTr("Hide password")
                contentItem: MdiIcon {
                    codePoint: root.cubit.passwordHidden ? 0xF0208 : 0xF0209
                    size: 20
                    color: root.Theme.current.onSurfaceVariant
                }
            }
        }

        ColumnLayout {
            visible: root.cubit.signUpMode
            Layout.fillWidth: true
            spacing: 2

            RowLayout {
                Layout.fillWidth: true
                spacing: 4
                AppCheckBox {
                    objectName: "login.account_sheet.tc_checkbox"
                    Layout.rightMargin: 6
                    checked: root.cubit.termsAccepted
                    enabled: !root.cubit.running
                    onToggled: root.cubit.setTermsAccepted(checked)
                }
                Label {
                    objectName: "login.account_sheet.tc_text"
                    Layout.fillWidth: true
                    textFormat: Text.StyledText
                    wrapMode: Text.WordWrap
                    color: root.Theme.current.onSurface
                    text: qsTr("I accept the %1 and %2.")
                          .arg(root.link("terms", qsTr("Terms")))
                          .arg(root.link("privacy", qsTr("Privacy Policy")))
                    onLinkActivated: target => root.sheets.openLegalDocument(target)
                    HoverHandler {
                        cursorShape: parent.hoveredLink.length > 0 ? Qt.PointingHandCursor
                                                                   : Qt.ArrowCursor
                    }
                }
            }
            Label {
                objectName: "login.account_sheet.tc_error"
                Layout.fillWidth: true
                visible: root.cubit.termsMissing
                text: qsTr("Please accept terms and privacy policy")
                font.pixelSize: 12
                wrapMode: Text.WordWrap
                color: root.Theme.current.error
            }
        }

        AccountErrorBox {
            objectName: "login.account_sheet.error"
            text: root.cubit.errorText
        }

        AppButton {
            objectName: "login.account_sheet.submit_button"
            Layout.fillWidth: true
            Layout.topMargin: 4
            enabled: !root.cubit.running
            busy: root.cubit.running
            text: root.cubit.signUpMode ? qsTr("Sign up") : qsTr("Sign in")
            onClicked: root.cubit.submit()
        }

        AbstractButton {
            id: forgot
            objectName: "login.account_sheet.forgot_password_link"
            Layout.alignment: Qt.AlignHCenter
            visible: !root.cubit.signUpMode
            enabled: !root.cubit.running
            hoverEnabled: true
            padding: 6
            onClicked: root.sheets.openForgotPassword()
            contentItem: Label {
                text: qsTr("Forgot password?")
                font.pixelSize: 14
                font.underline: forgot.hovered
                color: root.Theme.current.primary
                opacity: forgot.enabled ? 1 : 0.45
            }
        }
    }
}
