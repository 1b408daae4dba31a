pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Box

// The clubs authorised on the connected box: one row each with its removal, and pairing by a
// six-digit code an admin gives out.
Item {
    id: root

    /// Built by the box page for this panel; it builds the cubit for the connected box and
    /// gives the organisation words.
    required property RecorderOrgPairingHost host
    // The host's for the connected box; a test may hand in its own.
    property RecorderOrgPairingCubit cubit: root.host.cubit

    objectName: "recorder_org_pairing.card"

    Connections {
        // A cubit's type description names no base (it is a template), so qmllint learns
        // from the cast that it is a QObject.
        target: root.cubit as QtObject
        function onPaired(orgName) {
            codeDialog.close();
            root.cubit.announce(qsTr("%1 is now linked to this box.").arg(orgName));
        }
        function onRemoved(ok) {
            root.cubit.announce(ok ? qsTr("Organization removed.")
                                   : qsTr("Could not remove organization."));
        }
    }

    // Pulling the card down reloads the list, also after a failure.
    Flickable {
        id: flick
        objectName: "recorder_org_pairing.flick"
        anchors.fill: parent
        clip: true
        contentWidth: width
        contentHeight: Math.max(height + 1, column.implicitHeight + 32)
        boundsBehavior: Flickable.DragOverBounds
        onDragEnded: if (contentY < -60 && root.cubit !== null) root.cubit.reload()

    ColumnLayout {
        id: column
        x: 16
        y: 16
        width: flick.width - 32
        spacing: 10
        AppLabel {
            text: root.host.orgsWord
            color: root.Theme.current.onSurface
            font.pixelSize: 16
            font.weight: Font.DemiBold
        }
        BusyIndicator {
            Layout.alignment: Qt.AlignHCenter
            visible: root.cubit === null || root.cubit.phase === RecorderOrgPairingCubit.Loading
            running: visible
        }
        Label {
            Layout.fillWidth: true
            visible: root.cubit !== null && root.cubit.phase === RecorderOrgPairingCubit.Failure
            text: qsTr("Could not load organizations.")
            wrapMode: Text.WordWrap
            color: root.Theme.current.error
        }
        AppLabel {
            visible: root.cubit !== null && root.cubit.phase === RecorderOrgPairingCubit.Loaded && root.cubit.orgs.count === 0
            text: qsTr("No %1 linked yet.").arg(root.host.orgWord)
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
        }
        Repeater {
            model: root.cubit !== null && root.cubit.phase === RecorderOrgPairingCubit.Loaded ? root.cubit.orgs : null
            RowLayout {
                id: row
                required property string orgId
                required property string name
                Layout.fillWidth: true
                MdiIcon {
                    codePoint: 0xF0498
                    size: 20
                    color: root.Theme.current.primary
                }
                AppLabel {
                    objectName: "recorder_org_pairing.org_name." + row.orgId
                    Layout.fillWidth: true
                    text: row.name !== "" ? row.name : qsTr("Unnamed organization")
                    elide: Text.ElideRight
                    color: root.Theme.current.onSurface
                }
                ToolButton {
                    objectName: "recorder_org_pairing.org_remove." + row.orgId
                    ToolTip.visible: hovered
                    ToolTip.text: qsTr("Remove")
                    contentItem: MdiIcon {
                        codePoint: 0xF09E7
                        size: 20
                        color: root.Theme.current.onSurfaceVariant
                    }
                    onClicked: {
                        removeDialog.orgId = row.orgId;
                        removeDialog.label = row.name !== "" ? row.name : row.orgId;
                        removeDialog.open();
                    }
                }
            }
        }
        AppButton {
            objectName: "recorder_org_pairing.pair_button"
            Layout.fillWidth: true
            variant: root.cubit !== null && root.cubit.phase === RecorderOrgPairingCubit.Loaded && root.cubit.orgs.count > 0
                     ? AppButton.Outlined : AppButton.Filled
            text: qsTr("Link %1").arg(root.host.orgWord)
            codePoint: 0xF0432
            enabled: root.cubit !== null
            onClicked: {
                codeField.text = "";
                root.cubit.clearPairError();
                codeDialog.open();
            }
        }
    }
    }

    ThemedDialog {
        id: codeDialog
        objectName: "recorder_org_pairing.dialog"
        title: qsTr("Link organization")
        closePolicy: root.cubit !== null && root.cubit.pairing ? Popup.NoAutoClose : Popup.CloseOnEscape
        ColumnLayout {
            width: parent ? parent.width : implicitWidth
            spacing: 12
            Label {
                Layout.fillWidth: true
                text: qsTr("Enter the 6-digit pairing code an admin can give you.")
                wrapMode: Text.WordWrap
                color: root.Theme.current.onSurface
            }
            AppTextField {
                id: codeField
                objectName: "recorder_org_pairing.dialog.code_field"
                Layout.fillWidth: true
                placeholderText: "______"
                horizontalAlignment: Text.AlignHCenter
                font.pixelSize: 24
                font.letterSpacing: 8
                maximumLength: 6
                validator: RegularExpressionValidator { regularExpression: /[0-9]{0,6}/ }
                inputMethodHints: Qt.ImhDigitsOnly
                enabled: root.cubit === null || !root.cubit.pairing
                onAccepted: if (root.cubit && root.cubit.canRedeem(text)) root.cubit.redeem(text)
            }
            AppLabel {
                objectName: "recorder_org_pairing.dialog.error_text"
                Layout.fillWidth: true
                visible: root.cubit !== null && root.cubit.pairError !== ""
                text: root.cubit !== null ? root.cubit.pairError : ""
                wrapMode: Text.WordWrap
                color: root.Theme.current.error
            }
            RowLayout {
                Layout.alignment: Qt.AlignRight
                AppButton {
                    objectName: "recorder_org_pairing.dialog.cancel_button"
                    variant: AppButton.Outlined
                    text: qsTr("Cancel")
                    enabled: root.cubit === null || !root.cubit.pairing
                    onClicked: codeDialog.close()
                }
                AppButton {
                    objectName: "recorder_org_pairing.dialog.submit_button"
                    text: qsTr("Redeem")
                    busy: root.cubit !== null && root.cubit.pairing
                    enabled: root.cubit !== null && !root.cubit.pairing && root.cubit.canRedeem(codeField.text)
                    onClicked: root.cubit.redeem(codeField.text)
                }
            }
        }
    }

    BoxConfirmDialog {
        id: removeDialog
        property string orgId
        property string label
        cancelKey: "recorder_org_pairing.remove_dialog.cancel_button"
        confirmKey: "recorder_org_pairing.remove_dialog.confirm_button"
        title: qsTr("Remove organization?")
        text: qsTr("%1 will be unlinked from this box. Members will not be able to record anymore.").arg(removeDialog.label)
        confirmText: qsTr("Remove")
        onConfirmed: root.cubit.removeOrg(removeDialog.orgId)
    }
}
