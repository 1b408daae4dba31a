pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// The workspace page of one scene container: a progress indicator while the scenes load, the
// failure's message when they cannot, and the player with its side bars when they are there.
Item {
    id: root

    required property SceneContainerPageController page
    /// The header's back button; the route pops or goes home.
    signal leaveRequested

    objectName: "SceneContainerPage"

    Rectangle {
        anchors.fill: parent
        color: root.Theme.current.background
    }

    Item {
        objectName: "SceneContainerPage.loading"
        anchors.fill: parent
        visible: root.page.status === SceneContainerPageController.Loading

        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
        }
    }

    VignetteBackground {
        objectName: "SceneContainerPage.error"
        anchors.fill: parent
        visible: root.page.status === SceneContainerPageController.Error

        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 460)
            spacing: 16

            WorkspaceGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 48
                kind: "error"
                color: root.Theme.current.onSurfaceVariant
            }
            AppLabel {
                objectName: "SceneContainerPage.error.message"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 16
                text: root.page.errorText
            }
        }
    }

    // A Loader of the file rather than of an inline component: Qt 6.4's Loader refuses a bound
    // file's components. A Loader, unlike a Repeater, stops its content's bindings as soon as it
    // lets the content go.
    Loader {
        id: ready
        anchors.fill: parent
        active: root.page.status === SceneContainerPageController.Ready
        Component.onCompleted: ready.setSource("SceneContainerReadyView.qml",
                                               { page: Qt.binding(() => root.page) })
        onLoaded: (ready.item as SceneContainerReadyView).leaveRequested.connect(() => root.leaveRequested())
    }
}
