pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Entity

// Creates a session: its type, a template when the team has several, the title (or for an
// analysis the two teams), the date, the hour and quarter hour of the start, and whether it
// downloads. Save is enabled only while the required names are not blank. Cancel, Escape or a
// tap outside close it without a result.
ThemedDialog {
    id: root

    required property NewSessionDialogModel model

    objectName: "entity.new_session_dialog"
    title: qsTr("New Session")
    width: Math.min(400 + 48, Overlay.overlay ? Overlay.overlay.width - 48 : 448)
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    onClosed: root.model.cancel()

    function pad(n) {
        return (n < 10 ? "0" : "") + n;
    }

    contentItem: Flickable {
        implicitHeight: Math.min(form.implicitHeight, 560)
        contentHeight: form.implicitHeight
        clip: true
        ColumnLayout {
            id: form
            width: parent.width
            spacing: 16

            RowLayout {
                Layout.fillWidth: true
                Layout.preferredHeight: 104
                spacing: 8
                Repeater {
                    model: root.model.types
                    delegate: AbstractButton {
                        id: tile
                        required property string key
                        required property string label
                        required property int drawing
                        readonly property bool selected: root.model.selectedType === tile.key
                        objectName: "entity.new_session_dialog.type_chip." + tile.key
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.fillHeight: true
                        checkable: true
                        checked: tile.selected
                        Accessible.name: tile.label
                        onClicked: root.model.selectedType = tile.key
                        background: Rectangle {
                            radius: 16
                            color: tile.selected ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b, 0.08)
                                                 : "transparent"
                            border.width: tile.selected ? 1.5 : 1
                            border.color: tile.selected ? root.Theme.current.primary : root.Theme.current.outline
                            Behavior on color { ColorAnimation { duration: 200 } }
                        }
                        contentItem: ColumnLayout {
                            spacing: 8
                            SessionTypeIcon {
                                Layout.alignment: Qt.AlignHCenter
                                drawing: tile.drawing
                                tint: tile.selected ? root.Theme.current.onSurface : root.Theme.current.onSurfaceVariant
                            }
                            AppLabel {
                                Layout.fillWidth: true
                                text: tile.label
                                color: tile.selected ? root.Theme.current.onSurface : root.Theme.current.onSurfaceVariant
                                font.pixelSize: 14
                                font.weight: tile.selected ? Font.Bold : Font.Medium
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                            }
                        }
                    }
                }
            }

            Label {
                visible: root.model.showTemplatePicker
                text: qsTr("Analysis template")
                color: root.Theme.current.onSurface
                font.pixelSize: 14
                font.weight: Font.Medium
            }
            Flow {
                Layout.fillWidth: true
                visible: root.model.showTemplatePicker
                spacing: 8
                Repeater {
                    model: root.model.templates
                    delegate: AbstractButton {
                        id: chip
                        required property string templateId
                        required property string label
                        readonly property bool selected: root.model.selectedTemplateId === chip.templateId
                        objectName: "entity.new_session_dialog.template_chip." + chip.templateId
                        implicitHeight: 34
                        implicitWidth: chipLabel.implicitWidth + 28
                        onClicked: root.model.selectedTemplateId = chip.templateId
                        background: Rectangle {
                            radius: 8
                            color: chip.selected ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b, 0.16)
                                                 : "transparent"
                            border.width: 1
                            border.color: chip.selected ? root.Theme.current.primary : root.Theme.current.outline
                        }
                        contentItem: AppLabel {
                            id: chipLabel
                            text: chip.label
                            color: root.Theme.current.onSurface
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                        }
                    }
                }
            }

            Label {
                Layout.fillWidth: true
                visible: root.model.isAnalysis
                text: qsTr("An analysis records another team's match — state who is being analysed and who they are playing.")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
            AppTextField {
                id: analyzedTeam
                objectName: "entity.new_session_dialog.analyzed_team_field"
                Layout.fillWidth: true
                visible: root.model.isAnalysis
                placeholderText: qsTr("Analysed team")
                text: root.model.analyzedTeam
                onTextEdited: root.model.analyzedTeam = text
                onVisibleChanged: if (visible) forceActiveFocus()
            }
            AppTextField {
                objectName: "entity.new_session_dialog.analysis_opponent_field"
                Layout.fillWidth: true
                visible: root.model.isAnalysis
                placeholderText: qsTr("Opponent")
                text: root.model.opponent
                onTextEdited: root.model.opponent = text
            }
            AppTextField {
                id: nameField
                objectName: "entity.new_session_dialog.name_field"
                Layout.fillWidth: true
                visible: !root.model.isAnalysis
                placeholderText: qsTr("Name")
                text: root.model.name
                onTextEdited: root.model.name = text
                onVisibleChanged: if (visible) forceActiveFocus()
                Component.onCompleted: if (visible) forceActiveFocus()
            }
            AppTextField {
                objectName: "entity.new_session_dialog.date_field"
                Layout.fillWidth: true
                readOnly: true
                text: root.model.dateText
                placeholderText: qsTr("Date")
                MouseArea {
                    anchors.fill: parent
                    onClicked: datePicker.open()
                }
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 12
                ComboBox {
                    id: hourBox
                    objectName: "entity.new_session_dialog.hour_dropdown"
                    implicitHeight: 42
                    palette.buttonText: root.Theme.current.onSurface
                    palette.text: root.Theme.current.onSurface
                    palette.window: root.Theme.current.surface
                    palette.base: root.Theme.current.surface
                    palette.highlight: root.Theme.current.primary
                    background: Rectangle {
                        radius: 8
                        color: root.Theme.current.dark ? root.Theme.current.surfaceVariant : root.Theme.current.surface
                        border.width: 1
                        border.color: root.Theme.current.outline
                    }
                    contentItem: AppLabel {
                        leftPadding: 12
                        text: hourBox.displayText
                        color: root.Theme.current.onSurface
                        font.pixelSize: 15
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    model: 24
                    currentIndex: root.model.hour
                    displayText: qsTr("Hour") + ": " + root.pad(currentIndex)
                    delegate: ItemDelegate {
                        required property int index
                        width: ListView.view ? ListView.view.width : 0
                        text: root.pad(index)
                    }
                    onActivated: index => root.model.hour = index
                }
                ComboBox {
                    id: minuteBox
                    objectName: "entity.new_session_dialog.minute_dropdown"
                    implicitHeight: 42
                    palette.buttonText: root.Theme.current.onSurface
                    palette.text: root.Theme.current.onSurface
                    palette.window: root.Theme.current.surface
                    palette.base: root.Theme.current.surface
                    palette.highlight: root.Theme.current.primary
                    background: Rectangle {
                        radius: 8
                        color: root.Theme.current.dark ? root.Theme.current.surfaceVariant : root.Theme.current.surface
                        border.width: 1
                        border.color: root.Theme.current.outline
                    }
                    contentItem: AppLabel {
                        leftPadding: 12
                        text: minuteBox.displayText
                        color: root.Theme.current.onSurface
                        font.pixelSize: 15
                        verticalAlignment: Text.AlignVCenter
                        elide: Text.ElideRight
                    }
                    Layout.fillWidth: true
                    Layout.preferredWidth: 1
                    model: [0, 15, 30, 45]
                    currentIndex: root.model.minute / 15
                    displayText: qsTr("Minute") + ": " + root.pad(root.model.minute)
                    delegate: ItemDelegate {
                        required property int index
                        required property var modelData
                        width: ListView.view ? ListView.view.width : 0
                        text: root.pad(modelData)
                    }
                    onActivated: index => root.model.minute = index * 15
                }
            }
            RowLayout {
                Layout.fillWidth: true
                Label {
                    Layout.fillWidth: true
                    text: qsTr("Enable Downloads")
                    color: root.Theme.current.onSurface
                }
                AppSwitch {
                    objectName: "entity.new_session_dialog.enable_download_switch"
                    checked: root.model.enableDownload
                    onToggled: root.model.enableDownload = checked
                }
            }
        }
    }
    footer: Item {
        implicitHeight: 72
        RowLayout {
            anchors.right: parent.right
            anchors.rightMargin: 24
            anchors.verticalCenter: parent.verticalCenter
            spacing: 8
            AppButton {
                objectName: "entity.new_session_dialog.cancel_button"
                variant: AppButton.Outlined
                text: qsTr("Cancel")
                onClicked: root.close()
            }
            AppButton {
                objectName: "entity.new_session_dialog.save_button"
                enabled: root.model.canSave
                text: qsTr("Save")
                onClicked: {
                    root.model.save();
                    root.close();
                }
            }
        }
    }

    Popup {
        id: datePicker
        parent: Overlay.overlay
        anchors.centerIn: parent
        modal: true
        focus: true
        padding: 12
        background: Rectangle {
            radius: 16
            color: root.Theme.current.surface
            border.color: root.Theme.current.outline
        }
        contentItem: MonthGrid {
            first: "2020-01-01"
            last: "2030-01-01"
            selected: root.model.isoDate
            keyPrefix: "entity.new_session_dialog.date_picker"
            onPicked: date => {
                root.model.pickDate(date);
                datePicker.close();
            }
        }
    }
}
