pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Workspace

// The modal dialog that starts a recording on one of the box's free cameras for this session,
// previews the chosen camera, and lists the busy cameras with their sessions; a busy camera's
// recording can be stopped (after a confirmation) or its session opened. A tap outside closes it.
Popup {
    id: root

    required property StartRecordingDialogController controller
    signal dismissed

    parent: Overlay.overlay
    anchors.centerIn: parent
    width: Math.min(parent ? parent.width * 0.9 : 900, 900)
    height: parent ? parent.height * 0.85 : 640
    modal: true
    visible: true
    padding: 0
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    onClosed: root.dismissed()
    palette.window: root.Theme.current.surface
    palette.windowText: root.Theme.current.onSurface
    palette.text: root.Theme.current.onSurface
    palette.base: root.Theme.current.surfaceVariant
    palette.button: root.Theme.current.surfaceVariant
    palette.buttonText: root.Theme.current.onSurface
    palette.highlight: root.Theme.current.primary
    palette.highlightedText: "white"

    Connections {
        target: root.controller
        function onCloseRequested() { root.close() }
        function onStartFailed(reason) {
            startFailure.text = reason === SceneContainerKinds.StartSessionDeleted
                    ? qsTr("Recording can't start because the session has been deleted.")
                    : reason === SceneContainerKinds.StartCameraBusy ? qsTr("This camera is currently recording in another session.")
                    : reason === SceneContainerKinds.StartNotAllowed ? qsTr("You are not allowed to start recordings in this session.")
                                                                     : qsTr("Could not start the recording. Please try again.")
            startFailure.open()
        }
        function onStopConfirmationRequested(cameraId, title, since) {
            stopConfirmation.cameraId = cameraId
            stopConfirmation.sessionTitle = title.length > 0 ? title : qsTr("Other recording")
            stopConfirmation.since = since.length > 0 ? since : "–"
            stopConfirmation.open()
        }
        function onStopFailed() { stopFailure.open() }
    }

    background: Rectangle {
        objectName: "session.start_recording.dialog"
        radius: 12
        color: root.Theme.current.surface
        border.color: root.Theme.current.cardBorder
    }

    contentItem: Item {
        clip: true

        // Not connected, or no camera to show: one icon over its words.
        Column {
            objectName: "session.start_recording.status"
            anchors.centerIn: parent
            width: parent.width - 48
            spacing: 12
            visible: root.controller.status !== StartRecordingDialogController.Cameras
            WorkspaceGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 48
                kind: root.controller.status === StartRecordingDialogController.NotConnected ? "wifi_off" : "videocam_off"
                color: root.Theme.current.onSurfaceVariant
            }
            AppLabel {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: root.Theme.current.onSurface
                font.pixelSize: 15
                text: root.controller.status === StartRecordingDialogController.NotConnected
                      ? qsTr("Zavro Box is not connected.") + "\n" + qsTr("Connect to the Box's WiFi to start recording.")
                      : qsTr("No cameras available for recording.")
            }
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 24
            spacing: 12
            visible: root.controller.status === StartRecordingDialogController.Cameras

            AppLabel {
                objectName: "session.start_recording.free_header"
                Layout.fillWidth: true
                text: root.controller.freeCameras.count > 0
                      ? qsTr("Available (%1)").arg(root.controller.freeCameras.count)
                      : qsTr("All cameras are currently recording.")
                font.pixelSize: 13
                font.bold: true
                color: root.Theme.current.onSurfaceVariant
            }

            Flow {
                Layout.fillWidth: true
                spacing: 8
                visible: root.controller.freeCameras.count > 1
                Repeater {
                    model: root.controller.freeCameras
                    delegate: Button {
                        id: chip
                        required property int cameraId
                        required property string name
                        required property bool selected
                        objectName: "session.start_recording.camera_chip." + chip.cameraId
                        text: chip.name
                        checkable: true
                        checked: chip.selected
                        onClicked: root.controller.selectCamera(chip.cameraId)
                        background: Rectangle {
                            radius: 8
                            color: chip.checked ? root.Theme.current.selectedCardBackground : "transparent"
                            border.color: chip.checked ? root.Theme.current.primary : root.Theme.current.outline
                        }
                        contentItem: AppLabel {
                            text: chip.text
                            color: root.Theme.current.onSurface
                            font.pixelSize: 13
                            leftPadding: 6
                            rightPadding: 6
                        }
                    }
                }
            }

            // The chosen camera's live picture with the start button.
            Rectangle {
                objectName: "session.start_recording.preview_area"
                Layout.fillWidth: true
                Layout.fillHeight: true
                Layout.minimumHeight: 160
                visible: root.controller.freeCameras.count > 0
                color: "black"
                radius: 8
                clip: true

                PlayerSurface {
                    anchors.fill: parent
                    source: root.controller
                    videoKey: "session.start_recording.preview"
                }
                Column {
                    objectName: "session.start_recording.preview_loader"
                    anchors.centerIn: parent
                    spacing: root.controller.previewState === SceneContainerKinds.PreviewFailure ? 8 : 12
                    visible: root.controller.previewState !== SceneContainerKinds.PreviewNone
                    WorkspaceGlyph {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: root.controller.previewState === SceneContainerKinds.PreviewFailure
                        width: 48
                        height: 48
                        kind: "error"
                        color: Qt.rgba(root.Theme.current.onVideo.r, root.Theme.current.onVideo.g, root.Theme.current.onVideo.b, 0.6)
                    }
                    BusyIndicator {
                        anchors.horizontalCenter: parent.horizontalCenter
                        visible: root.controller.previewState === SceneContainerKinds.PreviewLoading
                        running: visible
                        width: 60
                        height: 60
                    }
                    AppLabel {
                        anchors.horizontalCenter: parent.horizontalCenter
                        text: root.controller.previewState === SceneContainerKinds.PreviewFailure ? root.controller.previewError
                                                                          : qsTr("Loading camera preview …")
                        color: Qt.rgba(root.Theme.current.onVideo.r, root.Theme.current.onVideo.g, root.Theme.current.onVideo.b, 0.7)
                    }
                }
                Button {
                    id: startButton
                    objectName: "session.start_recording.start_button"
                    anchors.right: parent.right
                    anchors.bottom: parent.bottom
                    anchors.margins: 16
                    enabled: !root.controller.starting
                    onClicked: root.controller.start()
                    background: Rectangle {
                        radius: 8
                        color: startButton.enabled ? root.Theme.current.primary : Qt.darker(root.Theme.current.primary, 1.3)
                    }
                    contentItem: Row {
                        spacing: 8
                        leftPadding: 6
                        rightPadding: 6
                        WorkspaceGlyph {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !root.controller.starting
                            width: 16
                            height: 16
                            kind: "record"
                            color: root.Theme.current.liveMarker
                        }
                        BusyIndicator {
                            anchors.verticalCenter: parent.verticalCenter
                            visible: root.controller.starting
                            running: visible
                            width: 16
                            height: 16
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            text: qsTr("Start Recording")
                            color: "white"
                            font.bold: true
                        }
                    }
                }
            }

            Rectangle {
                Layout.fillWidth: true
                height: 1
                visible: root.controller.busyCameras.count > 0
                color: root.Theme.current.divider
            }
            AppLabel {
                objectName: "session.start_recording.busy_header"
                visible: root.controller.busyCameras.count > 0
                text: qsTr("Busy (%1)").arg(root.controller.busyCameras.count)
                font.pixelSize: 13
                font.bold: true
                color: root.Theme.current.onSurfaceVariant
            }
            ListView {
                id: busyList
                Layout.fillWidth: true
                Layout.preferredHeight: root.controller.freeCameras.count > 0 ? Math.min(contentHeight + 16, 220)
                                                                               : -1
                Layout.fillHeight: root.controller.freeCameras.count === 0
                visible: root.controller.busyCameras.count > 0
                clip: true
                spacing: 8
                topMargin: 8
                bottomMargin: 8
                model: root.controller.busyCameras
                delegate: Rectangle {
                    id: tile
                    required property int cameraId
                    required property string name
                    required property bool disrupted
                    required property string bannerText
                    required property string title
                    required property bool hasSession
                    required property string since
                    required property bool showJump
                    required property bool showStop
                    required property bool stopping
                    objectName: "session.start_recording.busy_tile." + tile.cameraId
                    width: busyList.width
                    height: tileColumn.implicitHeight + 24
                    radius: 8
                    color: root.Theme.current.eventCardBackground
                    border.color: root.Theme.current.cardBorder

                    Column {
                        id: tileColumn
                        x: 16
                        y: 12
                        width: parent.width - 32
                        spacing: 6
                        Row {
                            spacing: 8
                            WorkspaceGlyph {
                                anchors.verticalCenter: parent.verticalCenter
                                width: 14
                                height: 14
                                kind: tile.disrupted ? "sync_problem" : "record"
                                color: tile.disrupted ? root.Theme.current.cameraDisrupted : root.Theme.current.liveMarker
                            }
                            AppLabel {
                                text: tile.name
                                font.bold: true
                                color: root.Theme.current.onSurface
                            }
                        }
                        AppLabel {
                            visible: tile.disrupted
                            width: parent.width
                            wrapMode: Text.WordWrap
                            text: tile.bannerText
                            color: root.Theme.current.cameraDisrupted
                            font.pixelSize: 12
                        }
                        AppLabel {
                            width: parent.width
                            elide: Text.ElideRight
                            color: root.Theme.current.onSurface
                            text: tile.hasSession && tile.title.length > 0
                                  ? qsTr("Session: “%1”").arg(tile.title)
                                  : qsTr("Other recording")
                        }
                        AppLabel {
                            visible: tile.since.length > 0
                            text: qsTr("Since %1").arg(tile.since)
                            color: root.Theme.current.onSurfaceVariant
                            font.pixelSize: 12
                        }
                        Flow {
                            width: parent.width
                            spacing: 8
                            Button {
                                objectName: "session.start_recording.busy_jump_button." + tile.cameraId
                                visible: tile.showJump
                                text: qsTr("Open session")
                                flat: true
                                onClicked: root.controller.jump(tile.cameraId)
                            }
                            Button {
                                objectName: "session.start_recording.busy_stop_button." + tile.cameraId
                                visible: tile.showStop
                                enabled: !tile.stopping
                                text: tile.stopping ? "" : qsTr("Stop")
                                flat: true
                                onClicked: root.controller.requestStop(tile.cameraId)
                                BusyIndicator {
                                    anchors.centerIn: parent
                                    visible: tile.stopping
                                    running: visible
                                    width: 14
                                    height: 14
                                }
                            }
                        }
                    }
                }
            }
        }
    }

    ThemedDialog {
        id: startFailure
        parent: Overlay.overlay
        property alias text: startFailureText.text
        title: qsTr("Start Recording")
        AppLabel { id: startFailureText; objectName: "session.start_recording.error_text"; wrapMode: Text.WordWrap; width: 412 }
        rejectText: qsTr("Close")
        rejectKey: "session.start_recording.error_close_button"
    }

    ThemedDialog {
        id: stopConfirmation
        parent: Overlay.overlay
        property var cameraId
        property string sessionTitle
        property string since
        property bool answered: false
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        title: qsTr("Stop recording “%1”?").arg(stopConfirmation.sessionTitle)
        onOpened: answered = false
        AppLabel {
            width: 412
            wrapMode: Text.WordWrap
            text: qsTr("The recording has been running since %1. Stopping finalises the segments and queues them for upload.").arg(stopConfirmation.since)
        }
        rejectText: qsTr("Cancel")
        rejectKey: "session.start_recording.busy_stop_cancel_button"
        acceptText: qsTr("Stop Recording")
        acceptKey: "session.start_recording.busy_stop_confirm_button"
        danger: true
        onAccepted: root.controller.answerStop(stopConfirmation.cameraId, true)
    }

    ThemedDialog {
        id: stopFailure
        parent: Overlay.overlay
        title: qsTr("Stop Recording")
        Label { text: qsTr("Failed to stop the recording.") }
        acceptText: qsTr("OK")
    }
}
