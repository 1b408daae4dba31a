pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// The tactics board editor: the bar of boards, the bar of actions with the figure palette, and
// the board. Closing sends the session out of tactics mode.
Rectangle {
    id: root

    required property TacticsBoardCubit cubit
    required property AppTheme theme
    property bool editMode: true

    signal closeRequested

    objectName: "tactics.canvas"
    color: root.theme.background

    BusyIndicator {
        anchors.centerIn: parent
        running: root.cubit.status === "loading"
        visible: running
    }
    Label {
        objectName: "tactics.load_failed"
        anchors.centerIn: parent
        visible: root.cubit.status === "failed"
        text: qsTr("Tactics boards could not be loaded.")
        color: root.theme.onSurface
    }

    ColumnLayout {
        anchors.fill: parent
        anchors.margins: 12
        visible: root.cubit.status === "loaded"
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
                model: root.cubit.boardRows
                delegate: Rectangle {
                    id: chip
                    required property var modelData
                    objectName: "tactics.board_tile." + chip.modelData.id
                    width: chipLabel.implicitWidth + 28
                    height: 36
                    radius: 18
                    color: chip.modelData.selected ? Qt.rgba(root.theme.primary.r,
                                                             root.theme.primary.g,
                                                             root.theme.primary.b, 0.18)
                                                   : root.theme.surface
                    border.width: 1
                    border.color: chip.modelData.selected ? root.theme.primary : root.theme.outline
                    Label {
                        id: chipLabel
                        anchors.centerIn: parent
                        text: chip.modelData.title
                        color: chip.modelData.selected ? root.theme.primary : root.theme.onSurface
                        font.bold: chip.modelData.selected
                    }
                    MouseArea {
                        anchors.fill: parent
                        onClicked: root.cubit.selectBoardById(chip.modelData.id)
                    }
                }
            }
            MenuIconButton {
                objectName: "tactics.add_board_button"
                theme: root.theme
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
                theme: root.theme
                icon: 0xF01D9
                tooltip: qsTr("Board menu")
                onActivated: boardMenu.popup(menuButton, 0, menuButton.height)
            }
            MenuIconButton {
                objectName: "tactics.close_button"
                theme: root.theme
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
                theme: root.theme
                active: true
                icon: root.editMode ? 0xF0041 : 0xF0E47
                tooltip: root.editMode ? qsTr("Edit") : qsTr("Move")
                onActivated: root.editMode = !root.editMode
            }
            Repeater {
                model: [
                    { "kind": "home", "text": qsTr("Home"), "icon": 0xF0004 },
                    { "kind": "away", "text": qsTr("Away"), "icon": 0xF0013 },
                    { "kind": "ball", "text": qsTr("Ball"), "icon": 0xF04B8 }
                ]
                delegate: TacticsPaletteButton {
                    required property var modelData
                    theme: root.theme
                    kind: modelData.kind
                    text: modelData.text
                    icon: modelData.icon
                    dragLayer: root
                    onTapped: root.cubit.addFigureOfKind(kind)
                }
            }
            Item { Layout.fillWidth: true }
            MenuIconButton {
                objectName: "tactics.reset_view_button"
                theme: root.theme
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
                contentItem: Label {
                    text: resetButton.text
                    color: root.theme.primary
                    opacity: resetButton.enabled ? 1 : 0.38
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitWidth: 96
                    implicitHeight: 36
                    radius: 18
                    color: resetButton.hovered && resetButton.enabled ? root.theme.surfaceVariant
                                                                      : "transparent"
                }
            }
            Button {
                id: saveButton
                objectName: "tactics.save_button"
                text: qsTr("Save")
                enabled: root.cubit.hasDraft
                onClicked: root.cubit.saveDraft()
                contentItem: Label {
                    text: saveButton.text
                    color: saveButton.enabled ? "white" : root.theme.onSurfaceVariant
                    opacity: saveButton.enabled ? 1 : 0.6
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                }
                background: Rectangle {
                    implicitWidth: 104
                    implicitHeight: 36
                    radius: 18
                    color: saveButton.enabled ? root.theme.primary : root.theme.surfaceVariant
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
                theme: root.theme
                editMode: root.editMode
                onFigureEditRequested: function(row) { figureSheet.openFor(row) }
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
                    text: root.cubit.boardRows.length === 0 ? qsTr("No boards yet")
                                                            : qsTr("Select a board")
                    font.pixelSize: 18
                    color: root.theme.onSurface
                }
                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    visible: root.cubit.boardRows.length === 0
                    text: qsTr("No boards are set up for this team yet. The club configures them at %1.")
                          .arg(root.cubit.portalHost)
                    color: root.theme.onSurfaceVariant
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
        theme: root.theme
        onAccepted: function(title) { root.cubit.renameSelected(title) }
    }
    TacticsFigureEditSheet {
        id: figureSheet
        theme: root.theme
        onSaveRequested: function(id, label, number) { root.cubit.editFigure(id, label, number) }
        onRemoveRequested: function(id) { root.cubit.removeFigureById(id) }
    }
    TacticsBackgroundSheet {
        id: backgroundSheet
        cubit: root.cubit
        theme: root.theme
    }
}
