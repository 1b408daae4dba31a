pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// The ready workspace: the side bars around the player, the back button and the container's
// title over the video at the top left, and the session's tagging and tactics screens above it
// all when the session is in one of those modes.
Item {
    id: root

    required property SceneContainerPageController page
    signal leaveRequested

    objectName: "SceneContainerPage.ready"

    // The back gestures of a desktop (Escape, the Back key sequence, a mouse's back button)
    // close the scene's properties panel while it is open, and otherwise ask the page's guard;
    // the header's button below leaves whatever the guard says.
    Shortcut {
        // Qt 6.4's linter does not know QtQuick's StandardKey.
        sequences: ["Escape", StandardKey.Back] // qmllint disable unqualified
        onActivated: root.page.answerBackGesture()
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        onTapped: root.page.answerBackGesture()
    }
    // A desktop's keys for what the player's controls already do: Space plays or pauses, the
    // arrows skip one step of the double-tap seek. A focused text field keeps its own keys.
    Shortcut {
        sequences: ["Space"]
        enabled: root.page.controls !== null
        onActivated: root.page.controls.togglePlaying()
    }
    Shortcut {
        sequences: ["Left"]
        enabled: root.page.controls !== null
        onActivated: root.page.controls.skip(false)
    }
    Shortcut {
        sequences: ["Right"]
        enabled: root.page.controls !== null
        onActivated: root.page.controls.skip(true)
    }
    Connections {
        target: root.page
        function onBackAccepted() { root.leaveRequested() }
    }

    // The panels of the side bars, which build them in this file's context.
    Component {
        id: railPanel
        ContainerMenuRail {
            page: root.page
        }
    }
    Component {
        id: scenePanel
        SideBarPanelSlot {
            panel: root.page.containerMenu && root.page.containerMenu.sceneMenuEditable
                   ? editableScenes : readOnlyScenes
        }
    }
    Component {
        id: readOnlyScenes
        SceneListPanel {
            page: root.page
        }
    }
    Component {
        id: editableScenes
        SceneMenuPanel {
            menu: root.page.containerMenu.sceneMenu
            focusChips: root.page.taggingFocus
        }
    }
    Component {
        id: filterPanel
        SceneFilterPanel {
            menu: root.page.containerMenu.sceneMenu
        }
    }
    Component {
        id: editingPanel
        EventEditPanel {
            menu: root.page.containerMenu.sceneMenu
        }
    }
    Component {
        id: mediaPanel
        MediaPanel {
            media: root.page.containerMenu ? root.page.containerMenu.media : null
            recordingControls: root.page.recordingControls
        }
    }
    Component {
        id: statsPanel
        StatsPanel {
            stats: root.page.containerMenu ? root.page.containerMenu.stats : null
        }
    }
    Component {
        id: presentationPanel
        PresentationPanel {
            presentation: root.page.containerMenu.presentation
        }
    }
    Component {
        id: downloadPanel
        DownloadPanel {
            model: root.page.containerMenu ? root.page.containerMenu.download : null
            page: root.page
        }
    }
    Component {
        id: sharePanel
        SharePanel {
            menu: root.page.containerMenu
        }
    }
    Component {
        id: voicePanel
        VoicePanel {
            menu: root.page.containerMenu
        }
    }

    SideBarMenu {
        id: bars
        anchors.fill: parent
        menu: root.page.menu
        panels: ({
            "container_main_menu": railPanel, "scene": scenePanel, "scene_filter": filterPanel,
            "event_editing": editingPanel, "media": mediaPanel, "stats": statsPanel,
            "presentation": presentationPanel, "download": downloadPanel, "share": sharePanel,
            "voice": voicePanel
        })

        ContainerMainContent {
            anchors.fill: parent
            page: root.page
        }
    }

    Row {
        objectName: "SceneContainerPage.header"
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.margins: 12
        spacing: 10

        RoundButton {
            id: backButton
            objectName: "SceneContainerPage.back_button"
            visible: root.page.headerBackShown
            width: 40
            height: 40
            flat: true
            Accessible.name: qsTr("Back")
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Back")
            background: Rectangle {
                radius: 20
                color: Qt.rgba(root.Theme.current.videoShade.r, root.Theme.current.videoShade.g, root.Theme.current.videoShade.b, backButton.pressed ? 0.6 : (backButton.hovered ? 0.5 : 0.38))
            }
            contentItem: WorkspaceGlyph {
                kind: "back"
                color: "white"
            }
            onClicked: root.leaveRequested()
        }
        // The title sits on the same dark glass as the back button, so it reads over a bright
        // picture and over the light theme's pale background when no picture is shown.
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            visible: root.page.title.length > 0
            width: titleColumn.implicitWidth + 20
            height: titleColumn.implicitHeight + 8
            radius: 8
            color: Qt.rgba(root.Theme.current.videoShade.r, root.Theme.current.videoShade.g, root.Theme.current.videoShade.b, 0.38)

            Column {
                id: titleColumn
                anchors.centerIn: parent
                AppLabel {
                    objectName: "SceneContainerPage.title"
                    text: root.page.title
                    color: "white"
                    font.pixelSize: 16
                    font.bold: true
                    style: Text.Raised
                    styleColor: Qt.rgba(root.Theme.current.videoShade.r, root.Theme.current.videoShade.g, root.Theme.current.videoShade.b, 0.6)
                }
                AppLabel {
                    text: root.page.subtitle
                    visible: text.length > 0
                    color: Qt.rgba(root.Theme.current.onVideo.r, root.Theme.current.onVideo.g, root.Theme.current.onVideo.b, 0.8)
                    font.pixelSize: 12
                    style: Text.Raised
                    styleColor: Qt.rgba(root.Theme.current.videoShade.r, root.Theme.current.videoShade.g, root.Theme.current.videoShade.b, 0.6)
                }
            }
        }
        Rectangle {
            objectName: "collection.released_badge"
            anchors.verticalCenter: parent.verticalCenter
            visible: root.page.releasedToPlayers
            opacity: root.page.releaseBadgeShown ? 1 : 0
            width: badgeRow.implicitWidth + 16
            height: badgeRow.implicitHeight + 8
            radius: height / 2
            color: root.Theme.current.primary

            Behavior on opacity {
                NumberAnimation { duration: 350 }
            }
            Row {
                id: badgeRow
                anchors.centerIn: parent
                spacing: 6
                WorkspaceGlyph {
                    anchors.verticalCenter: parent.verticalCenter
                    width: 16
                    height: 16
                    kind: "groups"
                    color: "white"
                }
                Label {
                    anchors.verticalCenter: parent.verticalCenter
                    text: qsTr("Released")
                    color: "white"
                    font.pixelSize: 12
                    font.bold: true
                }
            }
        }
    }

    // Brings a hidden side bar back.
    Item {
        objectName: "session.menu.open_menu_box"
        visible: !root.page.menuController.sideBarsVisible
        anchors.right: parent.right
        anchors.top: parent.top
        width: 50
        height: 50
        MenuIconButton {
            objectName: "session.menu.open_menu_button"
            anchors.centerIn: parent
            icon: 0xF035C
            iconSize: 26
            tint: "white"
            tooltip: qsTr("Show menu")
            onActivated: root.page.menuController.toggleVisibility()
        }
    }

    TaggingScreenHost {
        anchors.fill: parent
        shown: root.page.sessionMode === SceneContainerKinds.LiveTaggingMode
        controller: root.page.liveTagging
        matchSetup: root.page.matchSetup
        visible: root.page.taggingHostShown && shown
    }
    // The board only while the tactics boards feature is on for this device, and switched live
    // with it. A Repeater of one rather than a Loader: Qt 6.4's Loader refuses a bound file's
    // components.
    Repeater {
        model: root.page.tacticsGate !== null && root.page.tacticsGate.available ? 1 : 0
        TacticsScreenHost {
            id: tactics
            width: root.width
            height: root.height
            shown: root.page.sessionMode === SceneContainerKinds.TacticsMode
            page: root.page
            visible: root.page.isSession && tactics.shown
        }
    }

    // The dialogs below are Loaders of their files rather than of inline components: Qt 6.4's
    // Loader refuses a bound file's components. A Loader, unlike a Repeater, stops a dialog's
    // bindings as soon as it lets the dialog go, before the dialog's model is deleted.
    // The start recording dialog, opened from the media list or from the no-source screen.
    Loader {
        id: recordingDialog
        active: root.page.recordingControls !== null && root.page.recordingControls.dialog !== null
        Component.onCompleted: recordingDialog.setSource("StartRecordingDialog.qml", {
            controller: Qt.binding(() => root.page.recordingControls.dialog)
        })
        onLoaded: (recordingDialog.item as StartRecordingDialog).dismissed.connect(
                      () => root.page.recordingControls.dialogClosed())
    }

    // The scene creation dialog of the seek bar's button, over everything while it is open.
    Loader {
        id: sceneCreation
        anchors.fill: parent
        active: root.page.sceneCreation !== null
        Component.onCompleted: sceneCreation.setSource("SceneCreationDialog.qml", {
            parent: sceneCreation,
            flow: Qt.binding(() => root.page.sceneCreation)
        })
    }
}
