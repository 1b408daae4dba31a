import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Workspace

// What the session player shows instead of its video: no video selected, no video yet for the
// session, or a failure with its icon and text, the reconnect action and, for failures of no
// known kind, their details. The live-edge button stays reachable below.
Item {
    id: root

    required property SessionMediaPlayerController screen
    required property LiveEdgeCubit liveEdge
    // What the no-source screen of a session still waiting for video offers for recording.
    property NoSourceRecordingOffer recording: null
    signal detailsRequested

    readonly property bool failure: root.screen.content === SessionKinds.PlayerFailure
    // The failure's ink: white at 54 % on the dark vignette; the light theme's vignette is a pale
    // grey, where white cannot be read, so there it is black at the same strength.
    readonly property color ink: root.Theme.current.vignetteInk
    readonly property color actionInk: root.Theme.current.dark ? "white" : root.Theme.current.onSurface

    objectName: root.failure ? "session.player.failure_view" : "session.player.no_source_view"

    VignetteBackground {
        anchors.fill: parent
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(root.width - 48, 460)
        spacing: 0

        WorkspaceGlyph {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 48
            Layout.preferredHeight: 48
            Layout.bottomMargin: 16
            visible: root.failure
            kind: root.screen.failureIcon === "hourglass_disabled" ? "hourglass" : root.screen.failureIcon
            color: root.ink
        }
        AppLabel {
            objectName: "session.player.message"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: 16
            color: root.failure ? root.ink : root.Theme.current.onSurfaceVariant
            text: root.failure ? root.screen.failureText : (root.screen.waitingForVideo ? qsTr("No video available for this session.") : qsTr("No video selected."))
        }
        Label {
            objectName: "session.player.no_source_detail"
            Layout.fillWidth: true
            Layout.topMargin: 10
            visible: !root.failure && root.screen.waitingForVideo && root.recording !== null && root.recording.boxNotLinked
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            font.pixelSize: 13
            lineHeight: 1.35
            color: root.Theme.current.onSurfaceVariant
            text: qsTr("This Zavro Box is not linked to any of your organizations. Sign in as box admin to start recordings.")
        }
        Button {
            id: signInButton
            objectName: "scene_container.recording.no_source_box_admin_sign_in_button"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            visible: !root.failure && root.screen.waitingForVideo && root.recording !== null && root.recording.signInOffered
            text: qsTr("Sign in as box admin")
            leftPadding: 16
            rightPadding: 16
            topPadding: 8
            bottomPadding: 8
            onClicked: root.recording.signInAsBoxAdmin()
            background: Rectangle {
                radius: 8
                color: signInButton.hovered ? Qt.rgba(root.Theme.current.onVideo.r, root.Theme.current.onVideo.g, root.Theme.current.onVideo.b, 0.08) : "transparent"
                border.color: root.Theme.current.outline
            }
            contentItem: Label {
                text: signInButton.text
                font.pixelSize: 14
                color: root.Theme.current.onSurface
            }
        }
        Item {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 12
            visible: root.failure
            implicitWidth: root.screen.reconnecting ? busyRow.implicitWidth : reconnectButton.implicitWidth
            implicitHeight: Math.max(busyRow.implicitHeight, reconnectButton.implicitHeight)

            Row {
                id: busyRow
                anchors.centerIn: parent
                spacing: 10
                visible: root.screen.reconnecting
                BusyIndicator {
                    width: 16
                    height: 16
                    running: parent.visible
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Reconnecting…")
                    color: root.ink
                }
            }
            Button {
                id: reconnectButton
                objectName: "scene_container.recording.failure_reconnect_button"
                anchors.centerIn: parent
                visible: !root.screen.reconnecting
                flat: true
                text: qsTr("Reconnect")
                palette.buttonText: root.actionInk
                onClicked: root.screen.reconnect()
            }
        }
        Button {
            id: startButton
            objectName: "scene_container.recording.no_source_start_recording_button"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 16
            visible: !root.failure && root.screen.waitingForVideo && root.recording !== null && root.recording.startOffered
            onClicked: root.recording.start()
            background: Rectangle {
                radius: 8
                color: startButton.hovered ? Qt.rgba(root.Theme.current.onVideo.r, root.Theme.current.onVideo.g, root.Theme.current.onVideo.b, 0.08) : "transparent"
                border.color: root.Theme.current.outline
            }
            contentItem: Row {
                spacing: 8
                WorkspaceGlyph {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    kind: "record"
                    color: root.Theme.current.recordingIndicator
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Start Recording")
                    font.pixelSize: 14
                    color: root.Theme.current.onSurface
                }
            }
        }
        LiveEdgeButton {
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 8
            cubit: root.liveEdge
        }
        Button {
            objectName: "scene_container.recording.failure_details_button"
            Layout.alignment: Qt.AlignHCenter
            visible: root.failure && root.screen.failureDetails
            flat: true
            text: qsTr("Details")
            palette.buttonText: root.actionInk
            onClicked: root.detailsRequested()
        }
    }
}
