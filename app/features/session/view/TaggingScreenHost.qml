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

    // Qt 6.4's Loader refuses a bound file's components, so this file stays unbound, and its
    // linter does not see the file's ids from an unbound component.
    // qmllint disable unqualified
    Loader {
        anchors.fill: parent
        active: root.matchSetup !== null
        sourceComponent: MatchSetupScreen {
            launcher: root.matchSetup
        }
    }

    Loader {
        anchors.fill: parent
        active: root.controller !== null && root.matchSetup === null
        sourceComponent: LiveTaggingPage {
            controller: root.controller
        }
    }
    // qmllint enable unqualified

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
