pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// One place of the line-up: its position (or "Bench"), the player standing there or "Pick
// player", and a button that frees it. A tap opens the player picker for the place.
AbstractButton {
    id: root

    /// The place's row of the launcher's `startingSlots` or `benchSlots`.
    required property var place
    required property MatchSetupLauncher launcher
    required property AppTheme theme

    readonly property bool filled: root.place.player.length > 0

    objectName: root.place.key
    implicitHeight: 52
    hoverEnabled: true
    background: Rectangle {
        radius: 12
        color: root.hovered ? root.theme.surfaceVariant : root.theme.surface
        border.color: root.theme.cardBorder
    }
    contentItem: RowLayout {
        spacing: 14
        Label {
            Layout.leftMargin: 14
            Layout.preferredWidth: 72
            text: root.place.label
            elide: Text.ElideRight
            font.pixelSize: 13
            font.bold: true
            color: root.theme.onSurface
        }
        Label {
            Layout.fillWidth: true
            text: root.filled ? root.place.player : qsTr("Pick player")
            elide: Text.ElideRight
            font.pixelSize: 15
            color: root.filled ? root.theme.onSurface : root.theme.onSurfaceVariant
        }
        RoundButton {
            objectName: root.place.key + ".clear"
            Layout.rightMargin: 6
            visible: root.filled
            flat: true
            Accessible.name: qsTr("Remove player")
            contentItem: MdiIcon {
                codePoint: 0xF0156
                size: 20
                color: root.theme.onSurfaceVariant
            }
            onClicked: root.launcher.unassign(root.place.id)
        }
        MdiIcon {
            Layout.rightMargin: 16
            visible: !root.filled
            codePoint: 0xF0415
            size: 22
            color: root.theme.primary
        }
    }

    onClicked: picker.open()

    MatchSetupPlayerPicker {
        id: picker
        launcher: root.launcher
        theme: root.theme
        slotId: root.place.id
    }
}
