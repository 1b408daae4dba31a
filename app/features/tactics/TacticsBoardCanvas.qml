pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Tactics

// The tactics board editor: the bar of boards, the bar of actions with the figure palette, and
// the board. Closing sends the session out of tactics mode.
Rectangle {
    id: root

    required property TacticsBoardCubit cubit
    property bool editMode: true

    signal closeRequested

    objectName: "tactics.canvas"
    color: root.Theme.current.background

    BusyIndicator {
        anchors.centerIn: parent
        running: root.cubit.status === TacticsBoardCubit.Loading
        visible: running
    }
    Label {
        objectName: "tactics.load_failed"
        anchors.centerIn: parent
        visible: root.cubit.status === TacticsBoardCubit.Failed
        text: qsTr("Tactics boards could not be loaded.")
        color: root.Theme.current.onSurface
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        visible: root.cubit.status === TacticsBoardCubit.Loaded
        spacing: 8

        // The boards, the new-board button, the board menu and close.
        RowLayout {
            Layout.fillWidth: true
            spacing: 8
            ListView {
                objectName: "tactics.board_bar"
                Layout.fillWidth: true
                Layout.preferredHeight: 36
                orientation: ListView.Horizontal
                spacing: 8
                clip: true
                model: root.cubit.boards
                delegate: Rectangle {
                    id: chip
                    required property string rowId
                    required property string title
                    required property bool selected
                    objectName: "tactics.board_tile." + chip.rowId
                    width: chipLabel.implicitWidth + 28
                    height: 36
                    radius: 18
                    color: chip.selected ? Qt.rgba(root.Theme.current.primary.r,
                                                             root.Theme.current.primary.g,
                                                             root.Theme.current.primary.b, 0.18)
                                                   : root.Theme.current.surface
                    border.width: 1
                    border.color: chip.selected ? root.Theme.current.primary : root.Theme.current.outline
                    AppLabel {
                        id: chipLabel
                        anchors.centerIn: parent
                        text: chip.title
                        color: chip.selected ? root.Theme.current.primary : root.Theme.current.onSurface
                        font.bold: chip.selected
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.cubit.selectBoardById(chip.rowId)
                    }
                }
            }
            MenuIconButton {
                objectName: "tactics.add_board_button"
                icon: 0xF0415
                tooltip: qsTr("New board")
                onActivated: {
                    root.cubit.addBoardTitled(qsTr("Board"));
                    backgroundSheet.openSheet();
                }
            }
            MenuIconButton {
                id: menuButton
                objectName: "tactics.board_menu_button"
                visible: root.cubit.hasSelectedBoard
                icon: 0xF01D9
                tooltip: qsTr("Board menu")
                onActivated: boardMenu.popup(menuButton, 0, menuButton.height)
            }
            MenuIconButton {
                objectName: "tactics.close_button"
                icon: 0xF0156
                tooltip: qsTr("Close")
                onActivated: root.closeRequested()
            }
        }

        // The mode toggle, the palette, reset view, reset and save.
        RowLayout {
            Layout.fillWidth: true
            visible: root.cubit.hasSelectedBoard
            spacing: 8
            MenuIconButton {
                objectName: "tactics.pan_edit_toggle"
                active: true
                icon: root.editMode ? 0xF0041 : 0xF0E47
                tooltip: root.editMode ? qsTr("Edit") : qsTr("Move")
                onActivated: root.editMode = !root.editMode
            }
            Repeater {
                model: [
                    { "kind": "home", "figure": TacticsKinds.Home, "text": qsTr("Home"), "icon": 0xF0004 },
                    { "kind": "away", "figure": TacticsKinds.Away, "text": qsTr("Away"), "icon": 0xF0013 },
                    { "kind": "ball", "figure": TacticsKinds.Ball, "text": qsTr("Ball"), "icon": 0xF04B8 }
                ]
                delegate: TacticsPaletteButton {
                    required property var modelData
                    kind: modelData.kind
                    figure: modelData.figure
                    text: modelData.text
                    icon: modelData.icon
                    dragLayer: root
                    onTapped: root.cubit.addFigureOfKind(kind)
                }
            }
            Item { Layout.fillWidth: true }
            MenuIconButton {
                objectName: "tactics.reset_view_button"
                icon: 0xF0293
                tooltip: qsTr("Reset view")
                onActivated: surface.resetView()
            }
            Button {
                id: resetButton
                objectName: "tactics.reset_button"
                text: qsTr("Reset")
                enabled: root.cubit.hasDraft
                onClicked: root.cubit.resetDraft()
                contentItem: AppLabel {
                    text: resetButton.text
                    color: root.Theme.current.primary
                    opacity: resetButton.enabled ? 1 : 0.38
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitWidth: 96
                    implicitHeight: 36
                    radius: 18
                    color: resetButton.hovered && resetButton.enabled ? root.Theme.current.surfaceVariant
                                                                      : "transparent"
                }
            }
            Button {
                id: saveButton
                objectName: "tactics.save_button"
                text: qsTr("Save")
                enabled: root.cubit.hasDraft
                onClicked: root.cubit.saveDraft()
                contentItem: AppLabel {
                    text: saveButton.text
                    color: saveButton.enabled ? "white" : root.Theme.current.onSurfaceVariant
                    opacity: saveButton.enabled ? 1 : 0.6
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitWidth: 104
                    implicitHeight: 36
                    radius: 18
                    color: saveButton.enabled ? root.Theme.current.primary : root.Theme.current.surfaceVariant
                }
            }
        }

        Item {
            Layout.fillWidth: true
            Layout.fillHeight: true

            TacticsBoardSurface {
                id: surface
                anchors.fill: parent
                visible: root.cubit.hasSelectedBoard
                cubit: root.cubit
                editMode: root.editMode
                onFigureEditRequested: function(figureId, label, number) { figureSheet.openFor(figureId, label, number) }
            }
            Column {
                objectName: "tactics.empty"
                anchors.centerIn: parent
                width: Math.min(parent.width - 48, 520)
                visible: !root.cubit.hasSelectedBoard
                spacing: 8
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: root.cubit.boards.count === 0 ? qsTr("No boards yet")
                                                            : qsTr("Select a board")
                    font.pixelSize: 18
                    color: root.Theme.current.onSurface
                }
                AppLabel {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    visible: root.cubit.boards.count === 0
                    text: qsTr("No boards are set up for this team yet. The club configures them at %1.")
                          .arg(root.cubit.portalHost)
                    color: root.Theme.current.onSurfaceVariant
                }
            }
        }
    }

    Menu {
        id: boardMenu
        MenuItem {
            objectName: "tactics.background_button"
            text: qsTr("Background")
            onTriggered: backgroundSheet.openSheet()
        }
        MenuItem {
            objectName: "tactics.rename_button"
            text: qsTr("Rename board")
            onTriggered: renameDialog.openWith(root.cubit.selectedTitle)
        }
        MenuItem {
            objectName: "tactics.unlink_button"
            text: qsTr("Unlink scene")
            enabled: root.cubit.selectedLinked
            height: enabled ? implicitHeight : 0
            visible: enabled
            onTriggered: root.cubit.unlinkSelected()
        }
        MenuItem {
            objectName: "tactics.delete_button"
            text: qsTr("Delete board")
            onTriggered: root.cubit.deleteSelected()
        }
    }
    TacticsRenameDialog {
        id: renameDialog
        onAccepted: function(title) { root.cubit.renameSelected(title) }
    }
    TacticsFigureEditSheet {
        id: figureSheet
        onSaveRequested: function(id, label, number) { root.cubit.editFigure(id, label, number) }
        onRemoveRequested: function(id) { root.cubit.removeFigureById(id) }
    }
    TacticsBackgroundSheet {
        id: backgroundSheet
        cubit: root.cubit
    }
}
