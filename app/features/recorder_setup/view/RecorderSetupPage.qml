pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RecorderSetup

// The box set-up wizard: an app bar, the progress of the step and the screen of the current
// step. Every action goes to the wizard as an event.
Rectangle {
    id: root

    required property RecorderSetupBloc bloc
    readonly property int step: root.bloc.step

    signal closeRequested()
    signal finished()

    objectName: "recorder_setup.page"
    color: root.Theme.current.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            color: root.Theme.current.surface
            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 16
                spacing: 8
                ToolButton {
                    objectName: "recorder_setup.page.back_button"
                    contentItem: MdiIcon {
                        codePoint: 0xF004D
                        size: 24
                        color: root.Theme.current.onSurface
                    }
                    onClicked: root.closeRequested()
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Set up Zavro box")
                    color: root.Theme.current.onSurface
                    font.pixelSize: 20
                    font.weight: Font.DemiBold
                }
            }
        }
        // A plain bar: Controls' ProgressBar leaks a texture under LeakSanitizer.
        Rectangle {
            objectName: "recorder_setup.page.progress"
            property real value: root.bloc.progress
            Layout.fillWidth: true
            Layout.preferredHeight: 4
            color: root.Theme.current.surfaceVariant
            Rectangle {
                width: parent.width * parent.value
                height: parent.height
                color: root.Theme.current.primary
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SetupStepProgress {
                anchors.fill: parent
                visible: root.step === RecorderSetupKinds.Idle || root.step === RecorderSetupKinds.DetectingNetwork
                objectName: "recorder_setup.detecting"
                text: qsTr("Searching for Zavro box...")
            }
            SetupStepProgress {
                anchors.fill: parent
                visible: root.step === RecorderSetupKinds.ScanningNetworks && !root.bloc.routerPasswordNeeded
                text: qsTr("Scanning wifi networks...")
            }
            SetupRouterPassword {
                anchors.fill: parent
                visible: root.bloc.routerPasswordNeeded
                bloc: root.bloc
            }
            SetupStepProgress {
                anchors.fill: parent
                visible: root.step === RecorderSetupKinds.EnteringPassword && root.bloc.networks.count === 0
                objectName: "recorder_setup.loading_networks"
                text: qsTr("Loading networks...")
            }
            SetupWifiPicker {
                anchors.fill: parent
                visible: root.step === RecorderSetupKinds.EnteringPassword && root.bloc.networks.count > 0
                         && root.bloc.selectedSsid === ""
                bloc: root.bloc
            }
            Repeater {
                // A new screen per chosen network, so its password field starts empty.
                model: root.step === RecorderSetupKinds.EnteringPassword && root.bloc.selectedSsid !== "" ? 1 : 0
                SetupWifiPassword {
                    width: parent ? parent.width : 0
                    height: parent ? parent.height : 0
                    bloc: root.bloc
                }
            }
            SetupStepProgress {
                anchors.fill: parent
                visible: root.step === RecorderSetupKinds.ConfiguringRouter
                text: qsTr("Configuring router...")
            }
            SetupStepProgress {
                anchors.fill: parent
                visible: root.step === RecorderSetupKinds.WaitingForWan
                text: qsTr("Waiting for router internet connection...")
            }
            SetupStepProgress {
                anchors.fill: parent
                visible: root.step === RecorderSetupKinds.WaitingForProvisioning
                text: qsTr("Setting up Zavro box. This may take a few minutes...")
            }
            Repeater {
                model: root.step === RecorderSetupKinds.DirectSetupInput ? 1 : 0
                SetupDirectInput {
                    width: parent ? parent.width : 0
                    height: parent ? parent.height : 0
                    bloc: root.bloc
                }
            }
            SetupOrgLink {
                anchors.fill: parent
                visible: root.step === RecorderSetupKinds.AwaitingOrgLink
                bloc: root.bloc
            }
            SetupSelectOrgs {
                anchors.fill: parent
                visible: root.step === RecorderSetupKinds.SelectingOrgs
                bloc: root.bloc
            }
            SetupResult {
                anchors.fill: parent
                visible: root.step === RecorderSetupKinds.Done
                success: true
                title: qsTr("Zavro box is ready!")
                text: qsTr("Your Zavro box has been set up and is ready to use.")
                onConfirmed: root.finished()
            }
            SetupResult {
                anchors.fill: parent
                visible: root.step === RecorderSetupKinds.Failed
                success: false
                title: qsTr("Setup failed")
                text: root.bloc.errorMessage !== "" ? root.bloc.errorMessage
                                                    : qsTr("An unknown error occurred.")
                onConfirmed: root.bloc.retry()
                onCancelled: root.closeRequested()
            }
        }
    }
}
