import QtQuick
import QtQuick.Controls
import Zavro

// The workspace page of one scene container: a progress indicator while the scenes load, the
// failure's message when they cannot, and the player with its side bars when they are there.
Item {
    id: root

    required property SceneContainerPageController page
    required property AppTheme theme
    /// The header's back button; the route pops or goes home.
    signal leaveRequested

    objectName: "SceneContainerPage"

    Rectangle {
        anchors.fill: parent
        color: root.theme.background
    }

    Item {
        objectName: "SceneContainerPage.loading"
        anchors.fill: parent
        visible: root.page.status === "loading"

        BusyIndicator {
            anchors.centerIn: parent
            running: parent.visible
        }
    }

    VignetteBackground {
        objectName: "SceneContainerPage.error"
        anchors.fill: parent
        visible: root.page.status === "error"
        theme: root.theme

        Column {
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 460)
            spacing: 16

            WorkspaceGlyph {
                anchors.horizontalCenter: parent.horizontalCenter
                width: 48
                height: 48
                kind: "error"
                color: root.theme.onSurfaceVariant
            }
            Label {
                objectName: "SceneContainerPage.error.message"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                color: root.theme.onSurfaceVariant
                font.pixelSize: 16
                text: root.page.errorText
            }
        }
    }

    Loader {
        anchors.fill: parent
        active: root.page.status === "ready"
        sourceComponent: SceneContainerReadyView {
            page: root.page
            theme: root.theme
            onLeaveRequested: root.leaveRequested()
        }
    }
}
