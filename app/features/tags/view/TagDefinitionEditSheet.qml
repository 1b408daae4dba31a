pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Workspace

// One tag's name, category and switches, sliding up from the bottom; saving or deleting closes it
// once the write returned. A blank name saves nothing.
Popup {
    id: root

    required property TagManagementCubit cubit
    property string definitionId
    property bool busy: false
    property bool editable: true
    property string categoryId
    property string originalLabel

    function openFor(id: string) {
        const d = root.cubit.definition(id)
        if (d.id.length === 0)
            return
        root.definitionId = d.id
        root.originalLabel = d.label
        nameField.text = d.label
        root.categoryId = d.categoryId
        statsSwitch.checked = d.countsForStats
        listSwitch.checked = d.showsInSceneList
        root.editable = d.editable
        root.busy = false
        open()
        nameField.forceActiveFocus()
    }
    function submit() {
        if (root.busy || !root.editable)
            return
        if (nameField.text.trim().length === 0)
            return
        root.busy = root.cubit.saveDefinition(root.definitionId, nameField.text, root.categoryId,
                                              statsSwitch.checked, listSwitch.checked)
    }

    parent: Overlay.overlay
    x: (parent.width - width) / 2
    y: parent.height - height
    width: Math.min(parent.width, 560)
    // Tall enough for the wrapped explanations; the buttons stay at its foot.
    height: Math.min(parent.height - 24, 440)
    modal: true
    padding: 16
    closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
    objectName: "tags.tag_edit.sheet"
    palette.window: root.Theme.current.surface
    palette.windowText: root.Theme.current.onSurface
    palette.text: root.Theme.current.onSurface
    palette.base: root.Theme.current.surfaceVariant
    palette.button: root.Theme.current.surfaceVariant
    palette.buttonText: root.Theme.current.onSurface
    palette.highlight: root.Theme.current.primary
    palette.highlightedText: "white"

    Connections {
        target: root.cubit
        function onDefinitionWritten(id) {
            if (id === root.definitionId && root.opened)
                root.close()
        }
    }

    background: Rectangle {
        color: root.Theme.current.surface
        radius: 16
        border.color: root.Theme.current.cardBorder
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 16
            color: root.Theme.current.surface
        }
    }

    contentItem: ColumnLayout {
        spacing: 12
        Label {
            text: qsTr("Edit tag")
            font.pixelSize: 18
            font.bold: true
            color: root.Theme.current.onSurface
        }
        Label {
            text: qsTr("Name")
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
        }
        AppTextField {
            id: nameField
            objectName: "tags.tag_edit.label_field"
            Layout.fillWidth: true
            enabled: root.editable
            inputMethodHints: Qt.ImhPreferUppercase
            onAccepted: root.submit()
        }
        Label {
            text: qsTr("Category")
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
        }
        ComboBox {
            id: category
            objectName: "tags.tag_edit.category_dropdown"
            Layout.fillWidth: true
            enabled: root.editable
            palette.button: root.Theme.current.surfaceVariant
            palette.buttonText: root.Theme.current.onSurface
            palette.window: root.Theme.current.surface
            palette.windowText: root.Theme.current.onSurface
            palette.text: root.Theme.current.onSurface
            palette.base: root.Theme.current.surface
            textRole: "label"
            valueRole: "rowId"
            model: root.cubit.categoryChoices
            displayText: category.currentIndex > 0 ? category.currentText : qsTr("No category")
            currentIndex: Math.max(0, indexOfValue(root.categoryId))
            onActivated: root.categoryId = currentValue
            delegate: ItemDelegate {
                id: entry
                required property string rowId
                required property string label
                required property string categoryColor
                required property int index
                width: category.width
                contentItem: Row {
                    spacing: 8
                    Rectangle {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 14
                        height: 14
                        radius: 7
                        visible: entry.rowId.length > 0
                        color: entry.categoryColor
                    }
                    AppLabel {
                        anchors.verticalCenter: parent.verticalCenter
                        text: entry.rowId.length > 0 ? entry.label : qsTr("No category")
                    }
                }
            }
        }
        SwitchRow {
            id: statsSwitch
            objectName: "tags.tag_edit.stats_toggle"
            title: qsTr("Count in statistics")
            explanation: qsTr("The tag appears in the session statistics menu with its usage count.")
        }
        SwitchRow {
            id: listSwitch
            objectName: "tags.tag_edit.scene_list_toggle"
            title: qsTr("Show in scene list")
            explanation: qsTr("Off: the scene is still created — it only appears in the list when you filter for this tag. Whether it counts towards stats is up to the switch above.")
        }
        Item {
            Layout.fillHeight: true
        }
        RowLayout {
            Layout.fillWidth: true
            Button {
                objectName: "tags.tag_edit.delete_button"
                flat: true
                enabled: !root.busy && root.editable
                onClicked: deleteConfirmation.open()
                contentItem: Row {
                    spacing: 6
                    WorkspaceGlyph {
                        anchors.verticalCenter: parent.verticalCenter
                        width: 16
                        height: 16
                        kind: "delete"
                        color: root.Theme.current.error
                    }
                    Label {
                        anchors.verticalCenter: parent.verticalCenter
                        text: qsTr("Delete")
                        color: root.Theme.current.error
                    }
                }
            }
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "tags.tag_edit.submit_button"
                enabled: !root.busy && root.editable
                busy: root.busy
                text: qsTr("Save")
                onClicked: root.submit()
            }
        }
    }

    component SwitchRow: RowLayout {
        id: row
        property alias checked: toggle.checked
        property string title
        property string explanation
        Layout.fillWidth: true
        spacing: 12
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppLabel {
                text: row.title
                color: root.Theme.current.onSurface
            }
            AppLabel {
                Layout.fillWidth: true
                text: row.explanation
                wrapMode: Text.WordWrap
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
            }
        }
        AppSwitch {
            id: toggle
            objectName: row.objectName + ".switch"
            enabled: !root.busy && root.editable
        }
    }

    ThemedDialog {
        id: deleteConfirmation
        parent: Overlay.overlay
        title: qsTr("Delete tag")
        AppLabel {
            width: 412
            wrapMode: Text.WordWrap
            text: qsTr("The tag \"%1\" will be deleted. Existing scene markers will be kept.").arg(root.originalLabel)
        }
        rejectText: qsTr("Cancel")
        rejectKey: "tags.tag_edit.delete_cancel_button"
        acceptText: qsTr("Delete")
        acceptKey: "tags.tag_edit.delete_confirm_button"
        danger: true
        onAccepted: {
            if (!root.opened || root.busy)
                return
            root.busy = true
            root.cubit.deleteDefinition(root.definitionId)
        }
    }
}
