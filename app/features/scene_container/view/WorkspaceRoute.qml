import QtQuick
import QtQuick.Controls
import Zavro

// The body of the scene-container route: a session through its gate, every other container
// straight as its workspace page, and a short message for a container the App cannot open.
// The page factory builds the containers for the route's container ref.
Item {
    id: root

    required property string location
    required property AppTheme theme
    /// "session", "scenes" or "invalid".
    required property string kind
    required property SessionContainerGate gate
    required property SceneContainerPageController page
    required property WorkspaceRouteExit exit

    objectName: "scene_container.route"

    Label {
        objectName: "scene_container.route.unknown"
        anchors.centerIn: parent
        visible: root.kind === "invalid"
        text: qsTr("Unknown container: %1").arg(root.location)
        color: root.theme.onSurfaceVariant
    }

    Loader {
        anchors.fill: parent
        active: root.kind === "session" && root.gate !== null
        sourceComponent: SessionContainerView {
            gate: root.gate
            theme: root.theme
            onLeaveRequested: root.exit.leave()
        }
    }
    Loader {
        anchors.fill: parent
        active: root.kind === "scenes" && root.page !== null
        sourceComponent: SceneContainerPage {
            page: root.page
            theme: root.theme
            onLeaveRequested: root.exit.leave()
        }
    }
}
