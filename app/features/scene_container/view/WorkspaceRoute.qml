import QtQuick
import QtQuick.Controls
import Zavro

// The body of the scene-container route: a session through its gate, every other container
// straight as its workspace page, and a short message for a location that names no container.
Item {
    id: root

    required property string location
    required property AppTheme theme

    objectName: "scene_container.route"

    WorkspaceRouteHost {
        id: host
        location: root.location
    }

    Label {
        objectName: "scene_container.route.unknown"
        anchors.centerIn: parent
        visible: host.kind === "invalid"
        text: qsTr("Unknown container: %1").arg(root.location)
        color: root.theme.onSurfaceVariant
    }

    Loader {
        anchors.fill: parent
        active: host.kind === "session" && host.gate !== null
        sourceComponent: SessionContainerView {
            gate: host.gate
            theme: root.theme
            onLeaveRequested: host.leave()
        }
    }
    Loader {
        anchors.fill: parent
        active: host.kind === "scenes" && host.page !== null
        sourceComponent: SceneContainerPage {
            page: host.page
            theme: root.theme
            onLeaveRequested: host.leave()
        }
    }
}
