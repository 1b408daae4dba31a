pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Workspace

// The sheet in which a coach picks the categories to tag: a title with a close button, what the
// focus does, and the focus chips, which change the workspace's focus at once.
Popup {
    id: root

    required property TaggingFocusChips focusChips

    // Over the whole window, at its bottom edge, wherever it is declared.
    parent: Overlay.overlay
    readonly property Item window: root.parent

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    // The overlay is gone while the window is torn down.
    x: root.window ? Math.round((root.window.width - width) / 2) : 0
    y: root.window ? root.window.height - height : 0
    width: root.window ? Math.min(root.window.width, 640) : 640
    padding: 20
    bottomPadding: 28

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
    }
    background: Rectangle {
        radius: 20
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
        // Square at the window's bottom edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 20
            color: root.Theme.current.surface
        }
    }

    contentItem: ColumnLayout {
        objectName: "session.tagging_focus.sheet"
        spacing: 12

        RowLayout {
            Layout.fillWidth: true
            spacing: 10
            LiveTaggingGlyph {
                Layout.preferredWidth: 22
                Layout.preferredHeight: 22
                kind: "filter"
                color: root.Theme.current.primary
            }
            Label {
                Layout.fillWidth: true
                text: qsTr("My tagging focus")
                font.pixelSize: 18
                font.bold: true
                color: root.Theme.current.onSurface
            }
            RoundButton {
                objectName: "session.tagging_focus.sheet_close_button"
                flat: true
                width: 36
                height: 36
                Accessible.name: qsTr("Close")
                contentItem: LiveTaggingGlyph {
                    kind: "close"
                    color: root.Theme.current.onSurface
                }
                onClicked: root.close()
            }
        }
        Label {
            Layout.fillWidth: true
            wrapMode: Text.WordWrap
            text: qsTr("Pick the categories you want to tag. The others are only hidden – tags already assigned stay untouched.")
            color: root.Theme.current.onSurfaceVariant
        }
        TaggingFocusChipRow {
            Layout.fillWidth: true
            focusChips: root.focusChips
        }
    }
}
