pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Box

// One recording of the box: its state icon, start and length, and the stop button or the
// actions menu where the user may use them.
ItemDelegate {
    id: root

    required property bool connected
    required property string uuid
    required property string title
    required property string subtitle
    required property int mark
    required property bool isSelected
    required property bool showStop
    required property bool showActions
    required property bool showExclude
    required property bool cloudCopy
    required property bool showDeleteLocal
    required property bool showDeleteEverywhere
    required property bool stopping
    required property bool busy

    signal activated(string uuid)
    signal stopTapped(string uuid)
    signal excludeChosen(string uuid)
    signal deleteChosen(string uuid, bool everywhere, bool cloudCopy)

    objectName: "box.recordings.tile." + root.uuid
    highlighted: root.isSelected
    background: Rectangle {
        color: root.isSelected ? root.Theme.current.selectedCardBackground
                               : (root.hovered ? root.Theme.current.surfaceVariant : "transparent")
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: root.Theme.current.divider
        }
    }
    onClicked: root.activated(root.uuid)

    contentItem: RowLayout {
        spacing: 12
        BoxGlyph {
            Layout.preferredWidth: 22
            Layout.preferredHeight: 22
            kind: root.mark === BoxKinds.RecordingAborted ? "error"
                : root.mark === BoxKinds.RecordingFinished ? "check_circle"
                : "record"
            color: root.mark === BoxKinds.RecordingAborted ? root.Theme.current.warning
                 : root.mark === BoxKinds.RecordingFinished ? root.Theme.current.noticeSuccess
                 : root.Theme.current.recordingIndicator
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppLabel {
                Layout.fillWidth: true
                text: root.title
                font.bold: true
                elide: Text.ElideRight
                color: root.Theme.current.onSurface
            }
            AppLabel {
                visible: root.subtitle.length > 0
                text: root.subtitle
                font.pixelSize: 12
                color: root.Theme.current.onSurfaceVariant
            }
        }
        ToolButton {
            objectName: "box.recordings.stop_button." + root.uuid
            visible: root.showStop
            enabled: !root.stopping
            Accessible.name: qsTr("Stop Recording")
            background: Rectangle {
                implicitWidth: 34
                implicitHeight: 34
                radius: 17
                color: "transparent"
                border.color: root.Theme.current.outline
            }
            contentItem: Item {
                implicitWidth: 20
                implicitHeight: 20
                BusyIndicator {
                    anchors.fill: parent
                    visible: root.stopping
                    running: root.stopping
                }
                BoxGlyph {
                    anchors.fill: parent
                    visible: !root.stopping
                    kind: "stop"
                    color: root.connected ? root.Theme.current.error : root.Theme.current.mutedIcon
                }
            }
            onClicked: root.stopTapped(root.uuid)
        }
        ToolButton {
            id: more
            objectName: "box.recordings.more_menu." + root.uuid
            visible: root.showActions
            enabled: !root.busy
            contentItem: Item {
                implicitWidth: 20
                implicitHeight: 20
                BusyIndicator {
                    anchors.fill: parent
                    visible: root.busy
                    running: root.busy
                }
                BoxGlyph {
                    anchors.fill: parent
                    visible: !root.busy
                    kind: "more"
                    color: root.Theme.current.onSurfaceVariant
                }
            }
            onClicked: actions.open()

            Menu {
                id: actions
                y: more.height
                MenuItem {
                    objectName: "box.recordings.exclude_menu_item." + root.uuid
                    visible: root.showExclude
                    height: visible ? implicitHeight : 0
                    text: root.cloudCopy ? qsTr("Delete from cloud") : qsTr("Do not upload")
                    onTriggered: root.excludeChosen(root.uuid)
                }
                MenuItem {
                    objectName: "box.recordings.delete_local_menu_item." + root.uuid
                    visible: root.showDeleteLocal
                    height: visible ? implicitHeight : 0
                    text: qsTr("Delete from box only")
                    onTriggered: root.deleteChosen(root.uuid, false, root.cloudCopy)
                }
                MenuItem {
                    objectName: "box.recordings.delete_everywhere_menu_item." + root.uuid
                    visible: root.showDeleteEverywhere
                    height: visible ? implicitHeight : 0
                    text: qsTr("Delete everywhere")
                    onTriggered: root.deleteChosen(root.uuid, true, root.cloudCopy)
                }
            }
        }
    }
}
