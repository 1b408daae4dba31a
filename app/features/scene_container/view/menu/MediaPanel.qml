pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Workspace

// The "Media" panel: the switch that keeps the session's videos out of the cloud, the recording
// controls while the session records, then the session's videos newest first. A tap plays a
// video from the current moment; a live recording can be stopped on the box, after the app's
// stop-recording confirmation.
MenuScaffold {
    id: root

    required property MediaMenuController media
    property RecordingControlsModel recordingControls: null

    objectName: "scene_container.menu.media"
    title: qsTr("Media")

    BusyIndicator {
        anchors.centerIn: parent
        running: !root.media || !root.media.loaded
        visible: running
    }

    Column {
        id: top
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        visible: root.media !== null && root.media.loaded

        ItemDelegate {
            id: exclusionToggle
            objectName: "session.media.upload_exclusion_toggle"
            background: Rectangle {
                radius: 8
                color: exclusionToggle.hovered ? root.Theme.current.surfaceVariant : "transparent"
            }
            visible: root.media !== null && root.media.uploadExclusionShown
            width: parent.width
            onClicked: root.media.toggleUploadExclusion()
            // From 280 wide one row of icon, texts and switch; narrower, the icon and the switch
            // go above the texts.
            readonly property bool wide: exclusionToggle.availableWidth >= 280
            contentItem: GridLayout {
                columns: 3
                columnSpacing: 10
                rowSpacing: 6
                MdiIcon {
                    Layout.row: 0
                    Layout.column: 0
                    Layout.alignment: Qt.AlignVCenter
                    codePoint: root.media && root.media.uploadExcluded ? 0xF0164 : 0xF0163
                    size: 22
                    color: root.Theme.current.onSurfaceVariant
                }
                // Narrow, it pushes the switch to the far end.
                Item {
                    visible: !exclusionToggle.wide
                    Layout.row: 0
                    Layout.column: 1
                    Layout.fillWidth: true
                }
                Column {
                    id: exclusionTexts
                    objectName: "session.media.upload_exclusion_texts"
                    Layout.fillWidth: true
                    Layout.row: exclusionToggle.wide ? 0 : 1
                    Layout.column: exclusionToggle.wide ? 1 : 0
                    Layout.columnSpan: exclusionToggle.wide ? 1 : 3
                    Label {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: qsTr("Don't upload videos")
                        color: root.Theme.current.onSurface
                    }
                    Label {
                        width: parent.width
                        wrapMode: Text.WordWrap
                        text: qsTr("Applies to every video of this session, including running and future ones. Videos already uploaded stay in the cloud.")
                        font.pixelSize: 11
                        color: root.Theme.current.onSurfaceVariant
                    }
                }
                AppSwitch {
                    objectName: "session.media.upload_exclusion_switch"
                    Layout.row: 0
                    Layout.column: 2
                    Layout.alignment: Qt.AlignVCenter | Qt.AlignRight
                    Layout.preferredWidth: 60
                    checked: root.media !== null && root.media.uploadExcluded
                    onToggled: {
                        checked = Qt.binding(() => root.media !== null && root.media.uploadExcluded);
                        root.media.toggleUploadExclusion();
                    }
                }
            }
        }
        // A Repeater of one: Qt 6.4 refuses a Loader's inline component in a bound file.
        Repeater {
            model: root.recordingControls !== null && root.media !== null && root.media.controlsRowShown ? 1 : 0
            RecordingControls {
                width: top.width
                controls: root.recordingControls
                hostsDialog: false
            }
        }
    }

    ListView {
        id: list
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: top.bottom
        anchors.bottom: parent.bottom
        clip: true
        model: root.media ? root.media.rows : null
        ScrollBar.vertical: ScrollBar {}

        delegate: ItemDelegate {
            id: tile
            required property var row
            required property string rowId
            objectName: "session.media.tile." + tile.rowId
            width: list.width
            height: 56
            highlighted: tile.row.selected
            onClicked: {
                if (!root.media.activate(tile.rowId))
                    noPlayback.open();
            }
            background: Rectangle {
                radius: 8
                color: tile.row.selected ? root.Theme.current.selectedCardBackground
                                         : (tile.hovered ? root.Theme.current.surfaceVariant : "transparent")
                // The translucent highlight alone hardly shows on the dark panel: the video that
                // plays is also outlined.
                border.width: tile.row.selected ? 2 : 0
                border.color: root.Theme.current.primary
            }
            contentItem: Row {
                spacing: 8
                Column {
                    anchors.verticalCenter: parent.verticalCenter
                    width: tile.width - 24 - (tile.row.showStop ? 34 + 8 : 0)
                    spacing: 2
                    Row {
                        spacing: 6
                        AppLabel {
                            text: tile.row.name
                            font.bold: true
                            opacity: tile.row.playable ? 1 : 0.5
                            color: root.Theme.current.onSurface
                        }
                        Label {
                            visible: tile.row.live
                            anchors.verticalCenter: parent.verticalCenter
                            leftPadding: 5
                            rightPadding: 5
                            topPadding: 1
                            bottomPadding: 1
                            text: qsTr("REC")
                            font.pixelSize: 10
                            font.bold: true
                            color: "white"
                            background: Rectangle {
                                radius: 3
                                color: root.Theme.current.recordingIndicator
                            }
                        }
                        MdiIcon {
                            visible: !tile.row.live && tile.row.noFormat
                            anchors.verticalCenter: parent.verticalCenter
                            codePoint: 0xF0164
                            size: 14
                            color: root.Theme.current.mutedIcon
                        }
                    }
                    AppLabel {
                        text: tile.row.timeInfo
                        font.pixelSize: 12
                        color: root.Theme.current.onSurfaceVariant
                    }
                }
                Item {
                    objectName: "session.media.stop_recording_button." + tile.rowId
                    visible: tile.row.showStop
                    anchors.verticalCenter: parent.verticalCenter
                    width: 34
                    height: 34
                    Rectangle {
                        anchors.fill: parent
                        radius: 17
                        color: "transparent"
                        border.color: root.Theme.current.outline
                    }
                    MdiIcon {
                        anchors.centerIn: parent
                        visible: !tile.row.stopping
                        codePoint: 0xF04DB
                        size: 20
                        color: root.Theme.current.recordingIndicator
                    }
                    BusyIndicator {
                        anchors.centerIn: parent
                        width: 22
                        height: 22
                        running: tile.row.stopping
                        visible: running
                    }
                    MouseArea {
                        anchors.fill: parent
                        enabled: !tile.row.stopping
                        onClicked: root.media.stopRecording(tile.rowId)
                    }
                }
            }
        }
    }

    ThemedDialog {
        id: noPlayback
        acceptText: qsTr("OK")
        acceptKey: "session.media.no_playback_ok_button"
        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("Remote playback is not configured for this video.")
            color: root.Theme.current.onSurface
        }
    }
}
