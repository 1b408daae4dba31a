pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// The row at the top of a session's media list: the banners of its interrupted recordings, or
// the button that opens the start recording dialog. The button looks ready while the box is
// connected and records nothing; it opens the dialog whatever it looks like.
Item {
    id: root

    required property RecordingControlsModel controls
    // The workspace opens the dialog itself, also from the no-source screen, whether or not this
    // row shows.
    property bool hostsDialog: true

    objectName: "scene_container.recording.controls"
    implicitHeight: (root.controls.disrupted ? banners.implicitHeight : button.implicitHeight) + 8

    DisruptionBannerStack {
        id: banners
        x: 5
        y: 4
        width: root.width - 10
        visible: root.controls.disrupted
        banners: root.controls.banners
    }

    Button {
        id: button
        objectName: "scene_container.recording.start_recording_button"
        x: 5
        y: 4
        width: root.width - 10
        visible: !root.controls.disrupted
        flat: true
        onClicked: root.controls.openDialog()
        background: Rectangle {
            radius: 8
            color: button.hovered ? root.Theme.current.surfaceVariant : "transparent"
            border.color: root.Theme.current.outline
        }
        contentItem: Row {
            spacing: 8
            leftPadding: 4
            WorkspaceGlyph {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                kind: "record"
                color: root.controls.ready ? root.Theme.current.recordingIndicator : root.Theme.current.mutedIcon
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Start Recording")
                font.pixelSize: 14
                color: root.controls.ready ? root.Theme.current.onSurface : root.Theme.current.mutedIcon
            }
        }
    }

    // The banners' stop asks here before it stops.
    Connections {
        target: root.controls
        function onBannerStopConfirmationRequested() { bannerStopConfirmation.open() }
    }
    ThemedDialog {
        id: bannerStopConfirmation
        parent: Overlay.overlay
        title: qsTr("Stop Recording")
        property bool answered: false
        onOpened: answered = false
        onClosed: if (!answered) root.controls.answerBannerStop(false)
        Label {
            text: qsTr("Stop the recording of this camera?")
        }
        rejectText: qsTr("Cancel")
        acceptText: qsTr("Stop Recording")
        danger: true
        onAccepted: {
            answered = true
            root.controls.answerBannerStop(true)
        }
    }

    // A Loader of the file rather than of an inline component: Qt 6.4's Loader refuses a bound
    // file's components. A Loader, unlike a Repeater, stops the dialog's bindings as soon as it
    // lets the dialog go, before its model is deleted.
    Loader {
        id: dialog
        active: root.hostsDialog && root.controls.dialog !== null
        Component.onCompleted: dialog.setSource("StartRecordingDialog.qml",
                                                { controller: Qt.binding(() => root.controls.dialog) })
        onLoaded: (dialog.item as StartRecordingDialog).dismissed.connect(() => root.controls.dialogClosed())
    }
}
