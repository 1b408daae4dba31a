pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// The box set-up wizard: an app bar, the progress of the step and the screen of the current
// step. Every action goes to the wizard as an event.
Rectangle {
    id: root

    required property RecorderSetupBloc bloc
    required property AppTheme theme
    readonly property string step: root.bloc.step

    signal closeRequested()
    signal finished()

    objectName: "recorder_setup.page"
    color: root.theme.background

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        Rectangle {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            color: root.theme.surface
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
                        color: root.theme.onSurface
                    }
                    onClicked: root.closeRequested()
                }
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Set up Zavro box")
                    color: root.theme.onSurface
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
            color: root.theme.surfaceVariant
            Rectangle {
                width: parent.width * parent.value
                height: parent.height
                color: root.theme.primary
            }
        }
        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            SetupStepProgress {
                anchors.fill: parent
                visible: root.step === "idle" || root.step === "detectingNetwork"
                theme: root.theme
                objectName: "recorder_setup.detecting"
                text: qsTr("Searching for Zavro box...")
            }
            SetupStepProgress {
                anchors.fill: parent
                visible: root.step === "scanningNetworks" && !root.bloc.routerPasswordNeeded
                theme: root.theme
                text: qsTr("Scanning wifi networks...")
            }
            SetupRouterPassword {
                anchors.fill: parent
                visible: root.bloc.routerPasswordNeeded
                bloc: root.bloc
                theme: root.theme
            }
            SetupStepProgress {
                anchors.fill: parent
                visible: root.step === "enteringPassword" && root.bloc.networks.length === 0
                theme: root.theme
                objectName: "recorder_setup.loading_networks"
                text: qsTr("Loading networks...")
            }
            SetupWifiPicker {
                anchors.fill: parent
                visible: root.step === "enteringPassword" && root.bloc.networks.length > 0
                         && root.bloc.selectedSsid === ""
                bloc: root.bloc
                theme: root.theme
            }
            Repeater {
                // A new screen per chosen network, so its password field starts empty.
                model: root.step === "enteringPassword" && root.bloc.selectedSsid !== "" ? 1 : 0
                SetupWifiPassword {
                    width: parent ? parent.width : 0
                    height: parent ? parent.height : 0
                    bloc: root.bloc
                    theme: root.theme
                }
            }
            SetupStepProgress {
                anchors.fill: parent
                visible: root.step === "configuringRouter"
                theme: root.theme
                text: qsTr("Configuring router...")
            }
            SetupStepProgress {
                anchors.fill: parent
                visible: root.step === "waitingForWan"
                theme: root.theme
                text: qsTr("Waiting for router internet connection...")
            }
            SetupStepProgress {
                anchors.fill: parent
                visible: root.step === "waitingForProvisioning"
                theme: root.theme
                text: qsTr("Setting up Zavro box. This may take a few minutes...")
            }
            Repeater {
                model: root.step === "directSetupInput" ? 1 : 0
                SetupDirectInput {
                    width: parent ? parent.width : 0
                    height: parent ? parent.height : 0
                    bloc: root.bloc
                    theme: root.theme
                }
            }
            SetupOrgLink {
                anchors.fill: parent
                visible: root.step === "awaitingOrgLink"
                bloc: root.bloc
                theme: root.theme
            }
            SetupSelectOrgs {
                anchors.fill: parent
                visible: root.step === "selectingOrgs"
                bloc: root.bloc
                theme: root.theme
            }
            SetupResult {
                anchors.fill: parent
                visible: root.step === "done"
                theme: root.theme
                success: true
                title: qsTr("Zavro box is ready!")
                text: qsTr("Your Zavro box has been set up and is ready to use.")
                onConfirmed: root.finished()
            }
            SetupResult {
                anchors.fill: parent
                visible: root.step === "failed"
                theme: root.theme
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
