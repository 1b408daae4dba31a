import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RecorderStorage

// The redemption of a 6-digit storage code for the connected box. A refusal stays inside the
// dialog, with the code kept to correct it.
ThemedDialog {
    id: root

    required property RecorderStorageCubit cubit
    property string code

    function show() {
        root.code = "";
        root.cubit.resetDialog();
        root.open();
    }

    objectName: "recorder_storage.pair_dialog"
    title: qsTr("Redeem storage code")
    closePolicy: root.cubit.submitting ? Popup.NoAutoClose
                                       : Popup.CloseOnEscape | Popup.CloseOnPressOutside

    Connections {
        // A cubit's type description names no base (it is a template), so qmllint learns
        // from the cast that it is a QObject.
        target: root.cubit as QtObject
        function onRedeemed() {
            if (!root.opened)
                return;
            root.close();
            root.cubit.announceRedeemed();
        }
    }

    ColumnLayout {
        objectName: "recorder_storage.pair_dialog.body"
        width: parent ? parent.width : implicitWidth
        spacing: 14
        Label {
            Layout.fillWidth: true
            text: qsTr("Enter the 6-digit pairing code.")
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurface
        }
        RecorderCodeInput {
            Layout.fillWidth: true
            cubit: root.cubit
            code: root.code
            enabled: !root.cubit.submitting
            hasError: root.cubit.pairFailure !== RecorderStorageKinds.NoPairFailure
            onEdited: text => root.code = text
            onSubmitted: root.cubit.redeem(root.code)
        }
        AppLabel {
            objectName: "recorder-pair-error"
            Layout.fillWidth: true
            visible: root.cubit.pairFailure !== RecorderStorageKinds.NoPairFailure
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            color: root.Theme.current.error
            text: {
                const reason = root.cubit.pairFailure;
                if (reason === RecorderStorageKinds.CodeNotFound) return qsTr("This code does not exist.");
                if (reason === RecorderStorageKinds.CodeExpired) return qsTr("This code has expired.");
                if (reason === RecorderStorageKinds.CodeAlreadyUsed) return qsTr("This code was already redeemed.");
                if (reason === RecorderStorageKinds.UnexpectedDeviceError) return qsTr("Unexpected device error. Please contact support.");
                if (reason === RecorderStorageKinds.RateLimited) return qsTr("Too many attempts. Please wait a moment and try again.");
                if (reason === RecorderStorageKinds.PairNetworkFailure) return qsTr("Cannot reach the server. Check your connection.");
                return "";
            }
        }
    }

    // The buttons line up with the dialog's content on its right edge, centred on one line.
    rejectText: qsTr("Cancel")
    rejectKey: "recorder_storage.pair_dialog.cancel_button"
    acceptText: qsTr("Redeem")
    acceptKey: "recorder_storage.pair_dialog.submit_button"
    busy: root.cubit.submitting
    acceptEnabled: root.cubit.canSubmit(root.code)
    acceptCloses: false
    onConfirmRequested: root.cubit.redeem(root.code)
}
