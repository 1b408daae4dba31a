pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace
import Zavro.MatchSetup

// Where the live tagging screen covers the whole workspace while the session is in live tagging
// mode: the match set-up while a scheduled match waits for its set-up, else the live tagging
// page while the workspace has made its controller; without one (a session whose scene edits
// are not available here) a titled notice on an opaque surface.
Rectangle {
    id: root

    /// The session is in live tagging mode.
    property bool shown: false
    property LiveTaggingPageController controller: null
    property MatchSetupLauncher matchSetup: null

    objectName: "scene_container.tagging_host"
    color: root.Theme.current.background

    // Loaders of the files rather than of inline components: Qt 6.4's Loader refuses a bound
    // file's components. A Loader, unlike a Repeater, stops its content's bindings as soon as it
    // lets the content go, before the workspace deletes the container it read.
    Loader {
        id: setup
        anchors.fill: parent
        active: root.matchSetup !== null
        Component.onCompleted: setup.setSource("qrc:/Zavro/MatchSetup/features/match_setup/view/MatchSetupScreen.qml",
                                               { launcher: Qt.binding(() => root.matchSetup) })
    }
    Loader {
        id: tagging
        anchors.fill: parent
        active: root.controller !== null && root.matchSetup === null
        Component.onCompleted: tagging.setSource("LiveTaggingPage.qml",
                                                 { controller: Qt.binding(() => root.controller) })
    }

    Column {
        anchors.centerIn: parent
        spacing: 8
        visible: root.controller === null && root.matchSetup === null
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Live tagging")
            font.pixelSize: 22
            font.bold: true
            color: root.Theme.current.onSurface
        }
        Label {
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Live tagging is not available in this version.")
            color: root.Theme.current.onSurfaceVariant
        }
    }
}
