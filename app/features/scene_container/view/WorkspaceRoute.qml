pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// The body of the scene-container route: a session through its gate, every other container
// straight as its workspace page, and a short message for a container the App cannot open.
// The page factory builds the containers for the route's container ref.
Item {
    id: root

    required property string location
    /// The container reference the location names, as the route decoded it.
    required property string refLocation
    /// A `SceneContainerKinds.RouteKind`.
    required property int kind
    required property SessionContainerGate gate
    required property SceneContainerPageController page
    required property WorkspaceRouteExit exit

    objectName: "scene_container.route"

    // A page that can show nothing of its container: the App does not open it again at the next
    // start, and the desktop's back gestures lead out of it (the workspace has its own).
    readonly property bool deadEnd: root.kind === SceneContainerKinds.InvalidRoute
                                    || (root.kind === SceneContainerKinds.SessionRoute && root.gate !== null
                                        && (root.gate.view === SessionKinds.GateDenied || root.gate.view === SessionKinds.GateDeleted))
    onDeadEndChanged: if (root.deadEnd) root.exit.cannotShow(root.location)
    // A page pushed over the workspace keeps it alive but out of sight: its video pauses rather
    // than play on unseen and heard.
    onVisibleChanged: {
        if (root.visible)
            return;
        const shown = root.kind === SceneContainerKinds.SessionRoute && root.gate !== null ? root.gate.page : root.page;
        if (shown)
            shown.pauseWhileCovered();
    }
    Component.onCompleted: if (root.deadEnd) root.exit.cannotShow(root.location)
    Shortcut {
        // Qt 6.4's linter does not know QtQuick's StandardKey.
        sequences: ["Escape", StandardKey.Back] // qmllint disable unqualified
        enabled: root.deadEnd
        onActivated: root.exit.leave()
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        enabled: root.deadEnd
        onTapped: root.exit.leave()
    }

    // A location whose container reference the App cannot read: what it names, why it cannot be
    // shown, and the way home.
    Rectangle {
        objectName: "scene_container.route.invalid_view"
        anchors.fill: parent
        visible: root.kind === SceneContainerKinds.InvalidRoute
        color: root.Theme.current.background

        ToolBar {
            width: parent.width
            background: Rectangle {
                color: root.Theme.current.surface
                Rectangle {
                    anchors.bottom: parent.bottom
                    width: parent.width
                    height: 1
                    color: root.Theme.current.divider
                }
            }
            ToolButton {
                objectName: "scene_container.route.back_button"
                width: 48
                height: 48
                Accessible.name: qsTr("Back")
                contentItem: WorkspaceGlyph {
                    kind: "back"
                    color: root.Theme.current.onSurface
                }
                onClicked: root.exit.leave()
            }
        }
        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 520)
            spacing: 12
            MdiIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                codePoint: 0xF02ED // image-broken
                size: 48
                color: root.Theme.current.error
            }
            AppLabel {
                objectName: "scene_container.route.unknown"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.Wrap
                text: qsTr("Unknown container: %1").arg(root.refLocation)
                font.pixelSize: 18
                color: root.Theme.current.onSurface
            }
            Label {
                objectName: "scene_container.route.unknown_reason"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("The link does not name a session, collection or scene list that Zavro can open. It may be incomplete, or the content was removed. Open it again from the team page.")
                color: root.Theme.current.onSurfaceVariant
            }
            AppButton {
                objectName: "scene_container.route.home_button"
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("Back to home")
                onClicked: root.exit.goHome()
            }
        }
    }

    // Loaders of the files rather than of inline components: Qt 6.4's Loader refuses a bound
    // file's components. A Loader, unlike a Repeater, stops its content's bindings as soon as it
    // lets the content go, before the containers it reads are deleted.
    Loader {
        id: sessionView
        anchors.fill: parent
        active: root.kind === SceneContainerKinds.SessionRoute && root.gate !== null
        Component.onCompleted: sessionView.setSource("../../session/view/SessionContainerView.qml",
                                                     { gate: Qt.binding(() => root.gate) })
        onLoaded: {
            const view = sessionView.item as SessionContainerView;
            view.leaveRequested.connect(() => root.exit.leave());
            view.homeRequested.connect(() => root.exit.goHome());
        }
    }
    Loader {
        id: scenesView
        anchors.fill: parent
        active: root.kind === SceneContainerKinds.ScenesRoute && root.page !== null
        Component.onCompleted: scenesView.setSource("SceneContainerPage.qml",
                                                    { page: Qt.binding(() => root.page) })
        onLoaded: (scenesView.item as SceneContainerPage).leaveRequested.connect(() => root.exit.leave())
    }
}
