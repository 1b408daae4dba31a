pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// The tagging focus as a wrapping row of category chips: a tap takes a category in or out of the
// focus, a long press keeps only it. With a focus set, the hidden count and a reset button
// follow. Nothing shows with fewer than two categories.
Flow {
    id: root

    required property TaggingFocusChips focusChips

    objectName: "session.tagging_focus.chip_row"
    visible: root.focusChips.chips.count > 0
    spacing: 8

    Repeater {
        model: root.focusChips.chips

        delegate: Rectangle {
            id: chip
            required property string uuid
            required property string name
            required property color tone
            required property bool active

            objectName: "session.tagging_focus.chip." + chip.uuid
            height: 30
            width: chipLabel.implicitWidth + 28
            radius: 15
            color: chip.active ? Qt.rgba(chip.tone.r, chip.tone.g, chip.tone.b, 0.22)
                                         : (chipArea.containsMouse ? root.Theme.current.surfaceVariant : "transparent")
            border.width: 1.5
            border.color: chip.active ? chip.tone : root.Theme.current.outline

            AppLabel {
                id: chipLabel
                anchors.centerIn: parent
                text: chip.name
                font.pixelSize: 13
                font.bold: chip.active
                color: chip.active ? root.Theme.current.onSurface : root.Theme.current.onSurfaceVariant
            }
            MouseArea {
                id: chipArea
                anchors.fill: parent
                hoverEnabled: true
                onClicked: root.focusChips.toggle(chip.uuid)
                onPressAndHold: root.focusChips.solo(chip.uuid)
            }
        }
    }

    AppLabel {
        objectName: "session.tagging_focus.hidden_count"
        height: 30
        verticalAlignment: Text.AlignVCenter
        visible: root.focusChips.hiddenCount > 0
        text: qsTr("+%1 hidden").arg(root.focusChips.hiddenCount)
        font.pixelSize: 13
        color: root.Theme.current.onSurfaceVariant
    }

    AbstractButton {
        id: reset
        objectName: "session.tagging_focus.reset"
        height: 30
        width: resetRow.implicitWidth + 16
        visible: root.focusChips.focusSet
        onClicked: root.focusChips.clear()
        background: Rectangle {
            radius: 15
            color: reset.hovered ? root.Theme.current.surfaceVariant : "transparent"
        }
        contentItem: Row {
            id: resetRow
            spacing: 4
            leftPadding: 8
            LiveTaggingGlyph {
                anchors.verticalCenter: parent.verticalCenter
                width: 16
                height: 16
                kind: "filter_off"
                color: root.Theme.current.primary
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("All categories")
                font.pixelSize: 13
                font.bold: true
                color: root.Theme.current.primary
            }
        }
    }
}
