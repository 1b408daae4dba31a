pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Box

// The box's recordings, newest first; a tap plays one, and each card offers what the user may
// do with it. The questions before an action are the page's.
Item {
    id: root

    required property BoxPageController controller

    signal stopAsked(string uuid)
    signal excludeAsked(string uuid)
    signal deleteAsked(string uuid, bool everywhere, bool cloudCopy)
    signal notConnectedShown()

    Label {
        objectName: "box.recordings.empty_text"
        anchors.centerIn: parent
        visible: root.controller.recordings.count === 0
        font.pixelSize: 12
        color: root.Theme.current.onSurfaceVariant
        text: root.controller.boxBloc.connected ? qsTr("No recordings available") : qsTr("Not connected")
    }

    ListView {
        anchors.fill: parent
        clip: true
        visible: root.controller.recordings.count > 0
        model: root.controller.recordings

        delegate: BoxRecordingCard {
            width: ListView.view.width
            connected: root.controller.boxBloc.connected
            onActivated: uuid => root.controller.pageBloc.selectRecording(uuid)
            onStopTapped: uuid => {
                if (root.controller.boxBloc.connected)
                    root.stopAsked(uuid);
                else
                    root.notConnectedShown();
            }
            onExcludeChosen: uuid => root.excludeAsked(uuid)
            onDeleteChosen: (uuid, everywhere, cloudCopy) => root.deleteAsked(uuid, everywhere, cloudCopy)
        }
    }
}
