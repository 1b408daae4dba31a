pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.MatchSetup

// The player picker of one line-up place, from the window's bottom edge: the roster as it was
// when it opened, players placed elsewhere disabled. A tap places the player and closes it.
Popup {
    id: root

    required property MatchSetupLauncher launcher
    required property string slotId

    property var rows: []

    parent: Overlay.overlay
    readonly property Item window: root.parent

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: root.window ? Math.round((root.window.width - width) / 2) : 0
    y: root.window ? root.window.height - height : 0
    width: root.window ? Math.min(root.window.width, 560) : 560
    height: root.window ? Math.min(implicitHeight, root.window.height - 24) : implicitHeight
    padding: 20

    onAboutToShow: root.rows = root.launcher.pickerRows(root.slotId)

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
    }
    background: Rectangle {
        radius: 20
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 20
            color: root.Theme.current.surface
        }
    }

    contentItem: ColumnLayout {
        spacing: 8
        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            Layout.preferredWidth: 36
            Layout.preferredHeight: 4
            radius: 2
            color: root.Theme.current.outline
        }
        Label {
            Layout.fillWidth: true
            Layout.topMargin: 16
            Layout.bottomMargin: 16
            visible: root.rows.length === 0
            text: qsTr("No players in the roster")
            horizontalAlignment: Text.AlignHCenter
            color: root.Theme.current.onSurfaceVariant
        }
        Label {
            Layout.fillWidth: true
            visible: root.rows.length > 0
            text: qsTr("Pick player")
            font.pixelSize: 18
            font.bold: true
            color: root.Theme.current.onSurface
        }
        ListView {
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            visible: root.rows.length > 0
            clip: true
            boundsBehavior: Flickable.StopAtBounds
            model: root.rows
            delegate: ItemDelegate {
                id: entry
                required property var modelData
                width: ListView.view.width
                objectName: modelData.key
                enabled: modelData.enabled
                background: Rectangle {
                    radius: 10
                    color: entry.hovered && entry.enabled ? root.Theme.current.surfaceVariant : "transparent"
                }
                contentItem: AppLabel {
                    text: entry.modelData.label
                    font.pixelSize: 15
                    color: root.Theme.current.onSurface
                    opacity: entry.enabled ? 1 : 0.4
                }
                onClicked: {
                    root.launcher.assign(root.slotId, entry.modelData.id);
                    root.close();
                }
            }
        }
    }
}
