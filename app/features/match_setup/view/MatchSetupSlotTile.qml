pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.MatchSetup

// One place of the line-up: its position (or "Bench"), the player standing there or "Pick
// player", and a button that frees it. A tap opens the player picker for the place.
AbstractButton {
    id: root

    /// The place's fields in the launcher's `startingSlots` or `benchSlots`.
    required property string rowId
    required property string label
    /// Empty while the place is free.
    required property string player
    required property string key
    required property MatchSetupLauncher launcher

    readonly property bool filled: root.player.length > 0

    objectName: root.key
    implicitHeight: 52
    hoverEnabled: true
    background: Rectangle {
        radius: 12
        color: root.hovered ? root.Theme.current.surfaceVariant : root.Theme.current.surface
        border.color: root.Theme.current.cardBorder
    }
    contentItem: RowLayout {
        spacing: 14
        AppLabel {
            Layout.leftMargin: 14
            Layout.preferredWidth: 72
            text: root.label
            elide: Text.ElideRight
            font.pixelSize: 13
            font.bold: true
            color: root.Theme.current.onSurface
        }
        AppLabel {
            Layout.fillWidth: true
            text: root.filled ? root.player : qsTr("Pick player")
            elide: Text.ElideRight
            font.pixelSize: 15
            color: root.filled ? root.Theme.current.onSurface : root.Theme.current.onSurfaceVariant
        }
        RoundButton {
            objectName: root.key + ".clear"
            Layout.rightMargin: 6
            visible: root.filled
            flat: true
            Accessible.name: qsTr("Remove player")
            contentItem: MdiIcon {
                codePoint: 0xF0156
                size: 20
                color: root.Theme.current.onSurfaceVariant
            }
            onClicked: root.launcher.unassign(root.rowId)
        }
        MdiIcon {
            Layout.rightMargin: 16
            visible: !root.filled
            codePoint: 0xF0415
            size: 22
            color: root.Theme.current.primary
        }
    }

    onClicked: picker.open()

    MatchSetupPlayerPicker {
        id: picker
        launcher: root.launcher
        slotId: root.rowId
    }
}
