pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// The gate in front of a session's workspace: the workspace when the user may see it, a lock
// when the session is not released to them, a progress indicator while that is not known yet,
// and a notice page once the session has been deleted.
Item {
    id: root

    required property SessionContainerGate gate
    signal leaveRequested
    /// The way home from a session the user may not open.
    signal homeRequested

    objectName: "session.container_view"

    Rectangle {
        anchors.fill: parent
        color: root.Theme.current.background
    }

    BusyIndicator {
        objectName: "session.waiting_view"
        anchors.centerIn: parent
        visible: root.gate.view === SessionKinds.GateWaiting
        running: visible
    }

    // The way back from a session the user may not open.
    ToolBar {
        width: parent.width
        visible: root.gate.view === SessionKinds.GateDenied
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
            objectName: "session.access_denied_view.back_button"
            width: 48
            height: 48
            Accessible.name: qsTr("Back")
            contentItem: WorkspaceGlyph {
                kind: "back"
                color: root.Theme.current.onSurface
            }
            onClicked: root.leaveRequested()
        }
    }

    Column {
        objectName: "session.access_denied_view"
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 520)
        spacing: 16
        visible: root.gate.view === SessionKinds.GateDenied

        WorkspaceGlyph {
            anchors.horizontalCenter: parent.horizontalCenter
            width: 48
            height: 48
            kind: "lock"
            color: root.Theme.current.onSurfaceVariant
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("This session has not been released")
            font.pixelSize: 22
            color: root.Theme.current.onSurface
        }
        Label {
            width: parent.width
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("You can open team videos after your coach approves you and releases this session.")
            color: root.Theme.current.onSurfaceVariant
        }
        AppButton {
            objectName: "session.access_denied_view.home_button"
            anchors.horizontalCenter: parent.horizontalCenter
            text: qsTr("Back to home")
            onClicked: root.homeRequested()
        }
    }

    Item {
        objectName: "session.deleted_view"
        anchors.fill: parent
        visible: root.gate.view === SessionKinds.GateDeleted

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
                objectName: "session.deleted_view.back_button"
                width: 48
                height: 48
                Accessible.name: qsTr("Back")
                contentItem: WorkspaceGlyph {
                    kind: "back"
                    color: root.Theme.current.onSurface
                }
                onClicked: root.leaveRequested()
            }
        }
        Column {
            anchors.centerIn: parent
            spacing: 16
            WorkspaceGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 48
                kind: "delete"
                color: root.Theme.current.onSurfaceVariant
            }
            Label {
                anchors.horizontalCenter: parent.horizontalCenter
                text: qsTr("This session has been deleted.")
                font.pixelSize: 22
                color: root.Theme.current.onSurface
            }
        }
    }

    // A Loader of the file rather than of an inline component: Qt 6.4's Loader refuses a bound
    // file's components. A Loader, unlike a Repeater, stops its content's bindings as soon as it
    // lets the content go, before the gate deletes the page it replaced.
    Loader {
        id: workspace
        anchors.fill: parent
        active: root.gate.view === SessionKinds.GateWorkspace && root.gate.page !== null
        Component.onCompleted: workspace.setSource("../../scene_container/view/SceneContainerPage.qml",
                                                   { page: Qt.binding(() => root.gate.page) })
        onLoaded: (workspace.item as SceneContainerPage).leaveRequested.connect(() => root.leaveRequested())
    }
}
