pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.SportEngine

// The operator control bar of live tagging: one button per control of the session's manifest,
// flowing left to right into further rows and scrolling when they do not fit. It also shows the
// form sheet and the athlete picker its buttons open.
Item {
    id: root

    required property OperatorControlBarModel bar

    objectName: "sport_engine.operator_control_bar"
    visible: root.bar.buttons.count > 0
    implicitHeight: root.visible ? flow.implicitHeight : 0

    Flickable {
        anchors.fill: parent
        contentWidth: width
        contentHeight: flow.implicitHeight
        clip: true
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {}

        Flow {
            id: flow
            width: parent.width
            spacing: 10
            Repeater {
                model: root.bar.buttons
                delegate: AppButton {
                    id: button
                    required property string label
                    required property string key
                    required property int index
                    objectName: button.key
                    variant: AppButton.Tonal
                    text: button.label
                    implicitHeight: 48
                    implicitWidth: Math.max(120, button.contentItem.implicitWidth + 40)
                    onClicked: root.bar.tap(button.index)
                }
            }
        }
    }

    // The sheets come and go with their models; a popup is no item, so an item holds each.
    Repeater {
        model: root.bar.sheetOpen ? 1 : 0
        delegate: Item {
            OperatorControlSheet {
                sheet: root.bar.sheet
            }
        }
    }
    Repeater {
        model: root.bar.picker.open ? 1 : 0
        delegate: Item {
            AthletePickerSheet {
                picker: root.bar.picker.current
            }
        }
    }
}
