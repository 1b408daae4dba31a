pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace
import Zavro.Collection
import Zavro.SportEngine

// The editable "Scenes" panel: the filter buttons in its title row, the tagging focus banner and
// the hints about hidden scenes, then the event cards with the current-time card between them.
// The list follows the playhead until the user scrolls it or rests the pointer over it.
MenuScaffold {
    id: root

    required property SceneMenuController menu
    // The open session's tagging focus; without one the banner offers no focus change.
    property TaggingFocusChips focusChips: null

    objectName: "scene_container.menu.scene_menu"
    title: qsTr("Scenes")

    actions: [
        MenuIconButton {
            objectName: "session.scenes.favorite_filter_button"
            usable: !root.menu.editing
            active: root.menu.favoritesActive
            icon: root.menu.favoritesActive ? 0xF1566 : 0xF04D2
            tooltip: qsTr("Only favourites")
            onActivated: root.menu.toggleFavoritesFilter()
        },
        MenuIconButton {
            objectName: "session.scenes.clock_filter_button"
            usable: !root.menu.editing
            active: root.menu.sessionActionsActive
            icon: root.menu.sessionActionsActive ? 0xF0FA8 : 0xF0150
            tooltip: qsTr("Match events")
            onActivated: root.menu.toggleSessionActionsFilter()
        },
        MenuIconButton {
            objectName: "session.scenes.tag_filter_button"
            usable: !root.menu.editing
            active: root.menu.tagFilterActive
            icon: root.menu.tagFilterActive ? 0xF18EC : 0xF0233
            tooltip: qsTr("Filter")
            onActivated: root.menu.toggleFilterPanel()
        }
    ]

    Column {
        id: header
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        topPadding: 6
        spacing: 6

        Rectangle {
            objectName: "session.tagging_focus.banner"
            visible: root.menu.focusBannerTitle.length > 0
            x: 8
            width: parent.width - 16
            height: visible ? bannerColumn.implicitHeight + 12 : 0
            radius: 8
            color: Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b, 0.1)
            border.color: root.Theme.current.primary
            Column {
                id: bannerColumn
                x: 8
                y: 6
                width: parent.width - 16
                Row {
                    spacing: 6
                    MdiIcon {
                        codePoint: 0xF0232
                        size: 16
                        color: root.Theme.current.primary
                    }
                    AppLabel {
                        text: root.menu.focusBannerTitle
                        font.weight: Font.Medium
                        color: root.Theme.current.onSurface
                    }
                }
                Row {
                    spacing: 4
                    Button {
                        objectName: "session.tagging_focus.show_all_scenes"
                        flat: true
                        text: qsTr("Show all scenes")
                        onClicked: root.menu.showAllScenes()
                    }
                    TaggingFocusChangeButton {
                        visible: root.focusChips !== null
                        focusChips: root.focusChips
                    }
                }
            }
        }
        Label {
            visible: root.menu.noEvents
            x: 12
            text: qsTr("No scenes available.")
            font.pixelSize: 12
            color: root.Theme.current.onSurfaceVariant
        }
        AppLabel {
            objectName: "session.scenes.count_line"
            visible: root.menu.countLine.length > 0
            x: 12
            text: root.menu.countLine
            font.pixelSize: 12
            color: root.Theme.current.onSurfaceVariant
        }
        Column {
            visible: root.menu.emptyHintKind !== SceneContainerKinds.NoEmptyHint
            x: 12
            width: parent.width - 24
            spacing: 4
            AppLabel {
                objectName: "session.scenes.empty_hint"
                width: parent.width
                wrapMode: Text.WordWrap
                text: root.menu.emptyHintText
                font.pixelSize: 12
                color: root.Theme.current.onSurfaceVariant
            }
            Button {
                objectName: "session.scenes.show_hidden_button"
                visible: root.menu.emptyHintKind === SceneContainerKinds.HiddenTagsHint
                flat: true
                text: qsTr("Show hidden scenes")
                onClicked: root.menu.showHiddenScenes()
            }
        }
        MenuPanelSeparator {
            visible: root.menu.countLine.length > 0 || root.menu.emptyHintKind !== SceneContainerKinds.NoEmptyHint
            width: parent.width
        }
    }

    ListView {
        id: list
        objectName: "scene_container.menu.scene_menu.list"
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: header.bottom
        anchors.bottom: parent.bottom
        anchors.leftMargin: 8
        anchors.rightMargin: 8
        clip: true
        spacing: 4
        topMargin: 6
        bottomMargin: 6
        model: root.menu.rows
        // A jump through a long match (a selection, the playhead) takes the rows that left the
        // view instead of making new ones.
        reuseItems: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        delegate: SceneMenuRow {
            menu: root.menu
            onDeleteRequested: id => {
                confirm.eventId = id;
                confirm.open();
            }
            onDiscardRequested: id => {
                discardConfirm.sceneId = id;
                discardConfirm.open();
            }
            onAddToCollectionRequested: id => addToCollection.show(root.menu.entityId, id)
        }

        // The selected event stays in view: when the panel comes back (after its editing) and
        // when a new start time sorts it elsewhere in the list. The row is kept until the user
        // scrolls, as the list may not have its rows or its height yet when it is asked.
        property int revealRow: -1
        function reveal(row: int) {
            list.revealRow = row;
            list.revealKept();
        }
        function revealKept() {
            if (list.revealRow >= 0 && list.revealRow < list.count && list.height > 0)
                list.positionViewAtIndex(list.revealRow, ListView.Contain);
        }
        // Qt 6.4's linter takes Qt.callLater for a property that may not be a method.
        // qmllint disable type
        Component.onCompleted: Qt.callLater(list.reveal, root.menu.selectedRow)
        onCountChanged: Qt.callLater(list.revealKept)

        onHeightChanged: {
            root.menu.setViewport(height, contentHeight);
            Qt.callLater(list.revealKept);
        }
        onContentHeightChanged: {
            root.menu.setViewport(height, contentHeight);
            // The selected card grows by its actions row once it shows.
            Qt.callLater(list.revealKept);
        }
        // qmllint enable type
        onMovementStarted: {
            list.revealRow = -1;
            root.menu.userScrolled();
        }
        onMovementEnded: root.menu.userIdle()

        // The row under the pointer stays where it is: no follow scroll starts or runs on.
        HoverHandler {
            id: pointerOver
            onHoveredChanged: {
                if (pointerOver.hovered)
                    follow.stop();
                root.menu.setPointerOver(pointerOver.hovered);
            }
        }

        NumberAnimation {
            id: follow
            target: list
            property: "contentY"
            duration: 300
            easing.type: Easing.OutCubic
            onStarted: root.menu.setProgrammaticScroll(true)
            onStopped: {
                root.menu.setProgrammaticScroll(false);
                // The first follow after a reveal keeps the selected scene in view; from then on
                // the list follows the playhead alone.
                list.revealKept();
                list.revealRow = -1;
            }
        }
    }

    Connections {
        target: root.menu
        function onScrollRequested(contentY) {
            follow.stop();
            follow.to = contentY - list.topMargin;
            follow.start();
        }
        function onSelectedRowMoved(row) {
            Qt.callLater(list.reveal, row); // qmllint disable type
        }
    }

    // The picker of a session action's player.
    Repeater {
        model: root.menu.athletePicker.open ? 1 : 0
        delegate: Item {
            AthletePickerSheet {
                picker: root.menu.athletePicker.current
            }
        }
    }

    AddToCollectionSheet {
        id: addToCollection
        collections: root.menu.collections
    }

    ThemedDialog {
        id: confirm
        property string eventId: ""
        title: qsTr("Delete?")
        rejectText: qsTr("Cancel")
        acceptText: qsTr("Delete")
        danger: true
        AppLabel {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("“%1” will be deleted.").arg(root.menu.deletionName(confirm.eventId))
            color: root.Theme.current.onSurface
        }
        onAccepted: root.menu.deleteEvent(confirm.eventId)
    }

    // Dismissing the dialog keeps the scene, like "Cancel".
    ThemedDialog {
        id: discardConfirm
        property string sceneId: ""
        objectName: "session.scenes.scene_discard_rejected_dialog"
        title: qsTr("Discard scene?")
        Label {
            width: parent.width
            wrapMode: Text.WordWrap
            text: qsTr("The scene was not transferred because you lack the permission to tag. Discarding deletes it on this device only.")
            color: root.Theme.current.onSurface
        }
        rejectText: qsTr("Cancel")
        rejectKey: "session.scenes.scene_discard_rejected_cancel_button"
        acceptText: qsTr("Discard")
        acceptKey: "session.scenes.scene_discard_rejected_confirm_button"
        danger: true
        onAccepted: root.menu.discardRejected(discardConfirm.sceneId)
    }
}
