pragma ComponentBehavior: Bound
import QtQuick
import Zavro.Shared
import Zavro.Workspace
import Zavro.Tactics

// Where the tactics board covers the whole workspace while the session is in tactics mode; the
// board starts in edit mode each time the mode opens.
Rectangle {
    id: root

    required property SceneContainerPageController page
    /// The session is in tactics mode.
    property bool shown: false

    objectName: "scene_container.tactics_host"
    color: root.Theme.current.background

    Repeater {
        model: root.shown && root.page.tactics ? 1 : 0
        TacticsBoardCanvas {
            width: root.width
            height: root.height
            cubit: root.page.tactics
            onCloseRequested: root.page.leaveTactics()
        }
    }
}
