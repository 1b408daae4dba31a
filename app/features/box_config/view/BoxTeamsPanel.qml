pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.BoxConfig

// The box menu's "Teams": the clubs used on this device, sorted by name, each opening to its
// sessions, with create, edit and delete for users who may manage them.
MenuScaffold {
    id: root

    /// Built by the box page for this panel.
    required property BoxTeamsModel model

    title: "Teams"

    actions: MenuIconButton {
        objectName: "recorder_setup.entities_menu.create_button"
        icon: 0xF0415
        tooltip: qsTr("Create")
        visible: root.model.canCreate
        onActivated: editDialog.openFor("", "", "")
    }

    BusyIndicator {
        anchors.centerIn: parent
        visible: !root.model.loaded
        running: visible
        palette.dark: root.Theme.current.primary
        palette.text: root.Theme.current.primary
    }

    ColumnLayout {
        objectName: "recorder_setup.entities_menu.empty"
        anchors.centerIn: parent
        width: parent.width - 48
        visible: root.model.loaded && root.model.teams.count === 0
        spacing: 8
        MdiIcon {
            Layout.alignment: Qt.AlignHCenter
            codePoint: 0xF0499
            size: 40
            color: root.Theme.current.onSurfaceVariant
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            text: qsTr("No clubs")
            font.pixelSize: 16
            font.weight: Font.DemiBold
            color: root.Theme.current.onSurface
        }
        Label {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: qsTr("Create your first club to record sessions.")
            color: root.Theme.current.onSurfaceVariant
        }
    }

    ListView {
        objectName: "recorder_setup.entities_menu.list"
        anchors.fill: parent
        anchors.margins: 8
        visible: root.model.loaded && root.model.teams.count > 0
        clip: true
        spacing: 6
        model: root.model.teams
        delegate: Rectangle {
            id: tile
            required property string rowId
            required property string name
            required property string shortName
            required property string initial
            required property bool canEdit
            required property bool canDelete
            readonly property bool opened: root.model.openedId === tile.rowId
            width: ListView.view.width
            height: column.implicitHeight
            radius: 10
            color: root.Theme.current.surface
            border.color: root.Theme.current.cardBorder

            ColumnLayout {
                id: column
                width: parent.width
                spacing: 0
                ItemDelegate {
                    objectName: "recorder_setup.entities_menu.row." + tile.rowId
                    Layout.fillWidth: true
                    implicitHeight: 56
                    onClicked: root.model.openTeam(tile.opened ? "" : tile.rowId)
                    background: Item {}
                    contentItem: RowLayout {
                        spacing: 10
                        Rectangle {
                            Layout.preferredWidth: 34
                            Layout.preferredHeight: 34
                            radius: 17
                            color: Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                                           root.Theme.current.primary.b, 0.16)
                            AppLabel {
                                anchors.centerIn: parent
                                text: tile.initial
                                color: root.Theme.current.primary
                                font.weight: Font.DemiBold
                            }
                        }
                        ColumnLayout {
                            Layout.fillWidth: true
                            spacing: 1
                            AppLabel {
                                Layout.fillWidth: true
                                text: tile.name
                                elide: Text.ElideRight
                                color: root.Theme.current.onSurface
                                font.pixelSize: 14
                                font.weight: Font.Medium
                            }
                            AppLabel {
                                Layout.fillWidth: true
                                visible: text.length > 0
                                text: tile.shortName
                                elide: Text.ElideRight
                                color: root.Theme.current.onSurfaceVariant
                                font.pixelSize: 12
                            }
                        }
                        MenuIconButton {
                            objectName: "recorder_setup.entities_menu.actions." + tile.rowId
                            icon: 0xF01D9
                            visible: tile.canEdit
                            onActivated: actionsMenu.popup()
                            Menu {
                                id: actionsMenu
                                MenuItem {
                                    objectName: "recorder_setup.entities_menu.actions.edit"
                                    text: qsTr("Edit")
                                    onTriggered: editDialog.openFor(tile.rowId,
                                                                    tile.name,
                                                                    tile.shortName)
                                }
                                MenuItem {
                                    objectName: "recorder_setup.entities_menu.actions.delete"
                                    text: qsTr("Delete")
                                    enabled: tile.canDelete
                                    onTriggered: deleteDialog.openFor(tile.rowId,
                                                                      tile.name)
                                }
                            }
                        }
                        MdiIcon {
                            codePoint: tile.opened ? 0xF0143 : 0xF0140
                            size: 18
                            color: root.Theme.current.onSurfaceVariant
                        }
                    }
                }
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.leftMargin: 16
                    Layout.rightMargin: 12
                    Layout.bottomMargin: 8
                    visible: tile.opened
                    spacing: 2
                    BusyIndicator {
                        Layout.alignment: Qt.AlignHCenter
                        Layout.preferredWidth: 20
                        Layout.preferredHeight: 20
                        visible: tile.opened && !root.model.sessionsLoaded
                        running: visible
                    }
                    Label {
                        visible: tile.opened && root.model.sessionsLoaded
                                 && root.model.sessions.count === 0
                        text: qsTr("No sessions.")
                        color: root.Theme.current.onSurfaceVariant
                        font.pixelSize: 12
                    }
                    Repeater {
                        model: tile.opened ? root.model.sessions : null
                        delegate: RowLayout {
                            id: sessionRow
                            required property string title
                            required property string start
                            Layout.fillWidth: true
                            spacing: 8
                            MdiIcon {
                                codePoint: 0xF00ED
                                size: 14
                                color: root.Theme.current.onSurfaceVariant
                            }
                            AppLabel {
                                Layout.fillWidth: true
                                text: sessionRow.title
                                elide: Text.ElideRight
                                color: root.Theme.current.onSurface
                                font.pixelSize: 13
                            }
                            AppLabel {
                                text: sessionRow.start
                                color: root.Theme.current.onSurfaceVariant
                                font.pixelSize: 12
                            }
                        }
                    }
                }
            }
        }
    }

    ThemedDialog {
        id: editDialog
        property string teamId: ""
        function openFor(id, name, shortName) {
            editDialog.teamId = id;
            nameField.text = name;
            shortField.text = shortName;
            editDialog.open();
            nameField.forceActiveFocus();
        }
        title: editDialog.teamId === "" ? qsTr("Create new club") : qsTr("Edit club")
        contentItem: ColumnLayout {
            objectName: editDialog.teamId === "" ? "recorder_setup.entities_create_dialog.body"
                                                 : "recorder_setup.entities_edit_dialog.body"
            spacing: 12
            Label {
                Layout.fillWidth: true
                Layout.bottomMargin: -8
                text: qsTr("Name")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
            }
            AppTextField {
                id: nameField
                objectName: editDialog.teamId === "" ? "recorder_setup.entities_create_dialog.name_field"
                                                     : "recorder_setup.entities_edit_dialog.name_field"
                Layout.fillWidth: true
                placeholderText: editDialog.teamId === "" ? qsTr("e.g. FC Sample") : ""
            }
            Label {
                Layout.fillWidth: true
                Layout.bottomMargin: -8
                text: qsTr("Short name (optional)")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
            }
            AppTextField {
                id: shortField
                objectName: editDialog.teamId === "" ? "recorder_setup.entities_create_dialog.short_name_field"
                                                     : "recorder_setup.entities_edit_dialog.short_name_field"
                Layout.fillWidth: true
                placeholderText: editDialog.teamId === "" ? qsTr("e.g. FCS") : ""
            }
            RowLayout {
                Layout.fillWidth: true
                Layout.topMargin: 8
                spacing: 8
                Item { Layout.fillWidth: true }
                AppButton {
                    objectName: editDialog.teamId === "" ? "recorder_setup.entities_create_dialog.cancel_button"
                                                         : "recorder_setup.entities_edit_dialog.cancel_button"
                    variant: AppButton.Text
                    text: qsTr("Cancel")
                    onClicked: editDialog.close()
                }
                AppButton {
                    objectName: editDialog.teamId === "" ? "recorder_setup.entities_create_dialog.confirm_button"
                                                         : "recorder_setup.entities_edit_dialog.confirm_button"
                    text: editDialog.teamId === "" ? qsTr("Create") : qsTr("Save")
                    onClicked: {
                        if (editDialog.teamId === "")
                            root.model.create(nameField.text, shortField.text);
                        else
                            root.model.rename(editDialog.teamId, nameField.text, shortField.text);
                        editDialog.close();
                    }
                }
            }
        }
    }

    ThemedDialog {
        id: deleteDialog
        property string teamId: ""
        property string teamName: ""
        function openFor(id, name) {
            deleteDialog.teamId = id;
            deleteDialog.teamName = name;
            deleteDialog.open();
        }
        title: qsTr("Delete club?")
        contentItem: ColumnLayout {
            objectName: "recorder_setup.entities_delete_dialog.body"
            spacing: 12
            AppLabel {
                Layout.fillWidth: true
                wrapMode: Text.WordWrap
                text: qsTr("Do you really want to delete \"%1\"?").arg(deleteDialog.teamName)
                color: root.Theme.current.onSurface
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Item { Layout.fillWidth: true }
                AppButton {
                    objectName: "recorder_setup.entities_delete_dialog.cancel_button"
                    variant: AppButton.Text
                    text: qsTr("Cancel")
                    onClicked: deleteDialog.close()
                }
                AppButton {
                    objectName: "recorder_setup.entities_delete_dialog.confirm_button"
                    fillColor: root.Theme.current.error
                    text: qsTr("Delete")
                    onClicked: {
                        root.model.remove(deleteDialog.teamId);
                        deleteDialog.close();
                    }
                }
            }
        }
    }
}
