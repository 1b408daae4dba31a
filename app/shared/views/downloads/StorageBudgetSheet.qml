pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The storage budget sheet from the bottom edge: how far over the limit the download is, the
// sessions kept on this device (oldest first) to tick for local deletion, and the buttons that
// cancel or delete the selection and try the download again.
Popup {
    id: root

    required property StorageFullSheetModel model
    required property bool dark

    Theme.current: AppTheme {
        dark: root.dark
    }

    objectName: "settings.storage_full_sheet"
    parent: Overlay.overlay
    modal: true
    // Escape reaches only a popup that has the focus.
    focus: true
    closePolicy: root.model.deleting ? Popup.NoAutoClose
                                     : Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    width: parent ? Math.min(560 + 40, parent.width) : 600
    height: parent ? Math.min(implicitHeight, parent.height - 24) : implicitHeight
    padding: 20
    palette.windowText: root.Theme.current.onSurface
    palette.text: root.Theme.current.onSurface
    palette.base: root.Theme.current.surfaceVariant
    palette.button: root.Theme.current.surface
    palette.buttonText: root.Theme.current.primary
    palette.highlight: root.Theme.current.primary

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
    }
    background: Rectangle {
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
        radius: 20
        // Only the top corners are round: the sheet stands on the window's bottom edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: root.Theme.current.surface
        }
    }

    contentItem: ColumnLayout {
        spacing: 12

        Label {
            objectName: "settings.storage_full_sheet.title"
            Layout.fillWidth: true
            text: qsTr("Storage full")
            color: root.Theme.current.onSurface
            font.pixelSize: 20
            font.weight: Font.DemiBold
        }
        AppLabel {
            objectName: "settings.storage_full_sheet.summary"
            Layout.fillWidth: true
            text: root.model.summary
            color: root.Theme.current.onSurface
            wrapMode: Text.WordWrap
        }
        Label {
            Layout.fillWidth: true
            text: qsTr("Cloud copies remain intact.")
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
        }

        BusyIndicator {
            objectName: "settings.storage_full_sheet.loading"
            Layout.fillWidth: true
            visible: root.model.loading
            running: visible
        }
        Label {
            objectName: "settings.storage_full_sheet.empty"
            Layout.fillWidth: true
            visible: root.model.empty
            text: qsTr("No locally removable sessions available. Raise the limit in Settings.")
            color: root.Theme.current.onSurfaceVariant
            wrapMode: Text.WordWrap
        }
        ListView {
            objectName: "settings.storage_full_sheet.list"
            Layout.fillWidth: true
            Layout.fillHeight: true
            Layout.preferredHeight: contentHeight
            Layout.maximumHeight: contentHeight
            visible: !root.model.loading && !root.model.empty
            clip: true
            interactive: contentHeight > height
            model: root.model.sessions
            delegate: StorageSessionTile {
                width: ListView.view.width
                enabled: !root.model.deleting
                onTicked: (sessionId, value) => root.model.setSelected(sessionId, value)
            }
        }

        AppLabel {
            objectName: "settings.storage_full_sheet.selection"
            Layout.fillWidth: true
            visible: text.length > 0
            text: root.model.selectionText
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
        }
        RowLayout {
            Layout.fillWidth: true
            spacing: 12
            Button {
                objectName: "settings.storage_full_sheet.cancel_button"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                text: qsTr("Cancel")
                enabled: !root.model.deleting
                onClicked: root.model.cancel()
            }
            Button {
                id: confirmButton
                objectName: "settings.storage_full_sheet.confirm_button"
                Layout.fillWidth: true
                Layout.preferredWidth: 1
                enabled: root.model.canConfirm
                // Its fixed colours would look the same without a selection: faded, it reads as
                // not yet possible (a running deletion shows its spinner at full strength).
                opacity: enabled || root.model.deleting ? 1.0 : 0.45
                // A label of its own: the "&" of the text is no mnemonic.
                text: qsTr("Delete selection & download")
                highlighted: true
                palette.button: root.Theme.current.primary
                palette.buttonText: "white"
                onClicked: root.model.confirm()
                contentItem: AppLabel {
                    text: root.model.deleting ? "" : confirmButton.text
                    color: "white"
                    horizontalAlignment: Text.AlignHCenter
                    verticalAlignment: Text.AlignVCenter
                    elide: Text.ElideRight
                }
                BusyIndicator {
                    anchors.centerIn: parent
                    width: 20
                    height: 20
                    visible: root.model.deleting
                    running: visible
                }
            }
        }
    }
}
