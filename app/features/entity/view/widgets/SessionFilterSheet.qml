pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Entity

// The filters of a team page's grid: one chip per filterable session type and the switch for
// sessions without content. The filters apply while the sheet is open; it holds no state.
EntityBottomSheet {
    id: root

    required property EntityPageController controller

    objectName: "entity.filter_sheet"
    leftPadding: 20
    rightPadding: 20

    contentItem: ColumnLayout {
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            MdiIcon {
                codePoint: 0xF0232 // filter
                size: 22
                color: root.Theme.current.onSurface
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("Filter")
                color: root.Theme.current.onSurface
                font.pixelSize: 18
                font.weight: Font.DemiBold
            }
            AppButton {
                objectName: "entity.filter_sheet.reset_button"
                visible: root.controller.activeFilterCount > 0
                variant: AppButton.Outlined
                text: qsTr("Reset")
                onClicked: root.controller.clearFilters()
            }
        }
        AppLabel {
            visible: root.controller.typeFilters.count > 0
            text: qsTr("Type").toUpperCase()
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
            font.letterSpacing: 1
        }
        Flow {
            Layout.fillWidth: true
            visible: root.controller.typeFilters.count > 0
            spacing: 8
            Repeater {
                model: root.controller.typeFilters
                delegate: AbstractButton {
                    id: chip
                    required property string key
                    required property string label
                    required property bool active
                    required property color color
                    required property color textColor
                    readonly property color tint: chip.color.valid ? chip.color
                                                                   : root.Theme.current.secondary
                    objectName: "entity.filter_sheet.type_chip." + chip.key
                    checkable: true
                    checked: chip.active
                    implicitHeight: 34
                    implicitWidth: chipRow.implicitWidth + 24
                    onClicked: root.controller.toggleType(chip.key)
                    background: Rectangle {
                        radius: 8
                        color: chip.active ? chip.tint
                                                     : Qt.rgba(chip.tint.r, chip.tint.g, chip.tint.b, 0.5)
                    }
                    contentItem: Item {
                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 4
                            MdiIcon {
                                visible: chip.active
                                codePoint: 0xF012C // check
                                size: 16
                                color: chip.textColor.valid ? chip.textColor : "white"
                            }
                            AppLabel {
                                text: chip.label
                                color: chip.textColor.valid ? chip.textColor : "white"
                                font.pixelSize: 14
                            }
                        }
                    }
                }
            }
        }
        AppLabel {
            text: qsTr("Show").toUpperCase()
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
            font.letterSpacing: 1
        }
        RowLayout {
            Layout.fillWidth: true
            Label {
                Layout.fillWidth: true
                text: qsTr("Sessions without content")
                color: root.Theme.current.onSurface
                font.pixelSize: 15
            }
            AppSwitch {
                objectName: "entity.filter_sheet.show_irrelevant_tile"
                checked: root.controller.showIrrelevant
                onToggled: root.controller.toggleShowIrrelevant()
            }
        }
        AppButton {
            objectName: "entity.filter_sheet.apply_button"
            Layout.fillWidth: true
            text: qsTr("Done")
            onClicked: root.close()
        }
    }
}
