pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Box

// The cameras of the box by name, each with its status; a tap on a ready shared camera shows
// it, any other camera explains why it cannot.
Item {
    id: root

    required property BoxPageController controller

    /// A camera that cannot be shown explains itself in a dialog.
    signal explain(string title, string text)

    function statusColor(status) {
        switch (status) {
        case BoxKinds.CameraReady: return root.Theme.current.noticeSuccess;
        case BoxKinds.CameraDiscovered: case BoxKinds.CameraStreamNotFound: return root.Theme.current.warning;
        case BoxKinds.CameraOffline: return root.Theme.current.mutedIcon;
        default: return root.Theme.current.error;
        }
    }
    function statusGlyph(status) {
        switch (status) {
        case BoxKinds.CameraDiscovered: return "search";
        case BoxKinds.CameraReady: return "videocam";
        case BoxKinds.CameraAuthenticationFailed: return "lock";
        case BoxKinds.CameraNotReachable: return "wifi_off";
        case BoxKinds.CameraStreamNotFound: case BoxKinds.CameraOffline: return "videocam_off";
        case BoxKinds.CameraConnectionRefused: return "block";
        default: return "error";
        }
    }
    function reason(status) {
        switch (status) {
        case BoxKinds.CameraDiscovered: return qsTr("This camera has been discovered but is not yet connected.");
        case BoxKinds.CameraAuthenticationFailed: return qsTr("Authentication with this camera failed. Check its credentials.");
        case BoxKinds.CameraNotReachable: return qsTr("This camera is not reachable on the network.");
        case BoxKinds.CameraStreamNotFound: return qsTr("No video stream was found for this camera.");
        case BoxKinds.CameraConnectionRefused: return qsTr("The connection to this camera was refused.");
        case BoxKinds.CameraOffline: return qsTr("This camera is currently offline.");
        default: return qsTr("An unknown error occurred with this camera.");
        }
    }

    Label {
        objectName: "box.cameras.empty_text"
        anchors.centerIn: parent
        visible: root.controller.cameras.count === 0
        font.pixelSize: 12
        color: root.Theme.current.onSurfaceVariant
        text: root.controller.boxBloc.connected ? qsTr("No cameras available") : qsTr("Not connected")
    }

    ListView {
        anchors.fill: parent
        clip: true
        visible: root.controller.cameras.count > 0
        model: root.controller.cameras

        delegate: ItemDelegate {
            id: tile

            required property var cameraId
            required property string name
            required property int status
            required property bool notShared
            required property string sizeText
            required property bool recordingDot
            required property bool isSelected

            objectName: "box.cameras.tile." + tile.cameraId
            width: ListView.view.width
            highlighted: tile.isSelected
            background: Rectangle {
                color: tile.isSelected ? root.Theme.current.selectedCardBackground
                                       : (tile.hovered ? root.Theme.current.surfaceVariant : "transparent")
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: root.Theme.current.divider
                }
            }
            contentItem: RowLayout {
                spacing: 12
                BoxGlyph {
                    objectName: "box.cameras.tile." + tile.cameraId + ".status"
                    Layout.preferredWidth: 22
                    Layout.preferredHeight: 22
                    kind: root.statusGlyph(tile.status)
                    color: root.statusColor(tile.status)
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    spacing: 2
                    RowLayout {
                        spacing: 6
                        Layout.fillWidth: true
                        AppLabel {
                            Layout.fillWidth: true
                            text: tile.name
                            font.bold: true
                            elide: Text.ElideRight
                            color: root.Theme.current.onSurface
                        }
                        BoxGlyph {
                            objectName: "box.cameras.tile." + tile.cameraId + ".not_shared_badge"
                            visible: tile.notShared
                            Layout.preferredWidth: 14
                            Layout.preferredHeight: 14
                            kind: "lock"
                            color: root.Theme.current.warning
                        }
                    }
                    RowLayout {
                        spacing: 6
                        AppLabel {
                            text: tile.notShared ? qsTr("Other organization") : tile.sizeText
                            font.pixelSize: 12
                            color: root.Theme.current.onSurfaceVariant
                        }
                        Rectangle {
                            visible: tile.recordingDot
                            width: 8
                            height: 8
                            radius: 4
                            color: root.Theme.current.recordingIndicator
                        }
                    }
                }
            }
            onClicked: {
                if (tile.notShared)
                    root.explain(qsTr("Camera not shared"),
                                 qsTr("This camera belongs to a different organization. Ask its owner for a share code — or have them release the camera in their admin portal."));
                else if (tile.status === BoxKinds.CameraReady)
                    root.controller.pageBloc.selectCamera(tile.cameraId);
                else
                    root.explain(qsTr("Camera not available"), root.reason(tile.status));
            }
        }
    }
}
