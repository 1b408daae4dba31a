pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RecorderEntitySetup

// The sheet that asks which teams of a connected box this device uses: the box in the title,
// every team as a ticked row, and "Apply" (a first connection has no other way out) or, for
// teams that appeared later, "Don't show" too. Neither a tap outside nor Escape closes it.
Popup {
    id: root

    required property RecorderEntitySetupSheetModel model
    required property bool dark

    Theme.current: AppTheme {
        dark: root.dark
    }

    objectName: "recorder_entity_setup.sheet"
    parent: Overlay.overlay
    modal: true
    focus: true
    closePolicy: Popup.NoAutoClose
    x: parent ? (parent.width - width) / 2 : 0
    y: parent ? parent.height - height : 0
    width: parent ? Math.min(560, parent.width) : 560
    height: parent ? Math.min(implicitHeight, parent.height - 24) : implicitHeight
    padding: 24
    palette.windowText: root.Theme.current.onSurface
    palette.text: root.Theme.current.onSurface
    palette.base: root.Theme.current.surfaceVariant
    palette.button: root.Theme.current.surface
    palette.buttonText: root.Theme.current.primary
    palette.highlight: root.Theme.current.primary

    // Whatever held the keyboard focus before lets go of it.
    // Qt 6.4's linter takes Qt.callLater for a property that may not be a method.
    onOpened: Qt.callLater(() => { if (root.visible) root.forceActiveFocus() }) // qmllint disable type

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.Theme.current.scrim.r, root.Theme.current.scrim.g, root.Theme.current.scrim.b, 0.5)
    }
    background: Rectangle {
        color: root.Theme.current.surface
        border.color: root.Theme.current.outline
        radius: 20
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: parent.radius
            color: root.Theme.current.surface
        }
    }

    contentItem: ColumnLayout {
        objectName: "recorder_entity_setup.sheet.body"
        spacing: 12

        AppLabel {
            objectName: "recorder_entity_setup.sheet.title"
            Layout.fillWidth: true
            text: root.model.firstConnect ? qsTr("Connected to \"%1\"").arg(root.model.boxName)
                                          : qsTr("New team on \"%1\"").arg(root.model.boxName)
            color: root.Theme.current.onSurface
            font.pixelSize: 20
            font.weight: Font.DemiBold
            wrapMode: Text.WordWrap
        }
        AppLabel {
            objectName: "recorder_entity_setup.sheet.text"
            Layout.fillWidth: true
            color: root.Theme.current.onSurfaceVariant
            wrapMode: Text.WordWrap
            text: root.model.firstConnect
                  ? (root.model.count === 1 ? qsTr("One team found — do you want to use it?")
                                            : qsTr("%1 teams found — which ones do you want to use in the app?").arg(root.model.count))
                  : (root.model.count === 1 ? qsTr("One new team has appeared.")
                                            : qsTr("%1 new teams have appeared.").arg(root.model.count))
        }
        RowLayout {
            Layout.fillWidth: true
            visible: root.model.firstConnect && root.model.count > 1
            spacing: 8
            AppButton {
                objectName: "recorder_entity_setup.sheet.select_all_button"
                variant: AppButton.Text
                text: qsTr("Select all")
                onClicked: root.model.selectAll()
            }
            AppButton {
                objectName: "recorder_entity_setup.sheet.select_none_button"
                variant: AppButton.Text
                text: qsTr("None")
                onClicked: root.model.selectNone()
            }
            Item { Layout.fillWidth: true }
        }
        ListView {
            Layout.fillWidth: true
            Layout.preferredHeight: contentHeight
            Layout.maximumHeight: 320
            clip: true
            interactive: contentHeight > height
            model: root.model.candidates
            delegate: ItemDelegate {
                id: row
                required property string rowId
                required property string name
                required property bool selected
                readonly property bool ticked: row.selected
                objectName: "recorder_entity_setup.sheet.entity_checkbox." + row.rowId
                width: ListView.view.width
                implicitHeight: 44
                padding: 4
                onClicked: root.model.setSelected(row.rowId, !row.ticked)
                // Themed: the style's row and box are light in the dark theme.
                background: Rectangle {
                    radius: 8
                    color: row.down || row.hovered || row.visualFocus ? root.Theme.current.surfaceVariant
                                                                      : "transparent"
                }
                contentItem: RowLayout {
                    spacing: 10
                    AppCheckBox {
                        id: tick
                        checked: row.ticked
                        onToggled: {
                            checked = Qt.binding(() => row.ticked);
                            root.model.setSelected(row.rowId, !row.ticked);
                        }
                    }
                    AppLabel {
                        Layout.fillWidth: true
                        text: row.name
                        elide: Text.ElideRight
                        color: root.Theme.current.onSurface
                    }
                }
            }
        }
        RowLayout {
            Layout.fillWidth: true
            Layout.topMargin: 4
            spacing: 12
            Item { Layout.fillWidth: true }
            AppButton {
                objectName: "recorder_entity_setup.sheet.dismiss_button"
                visible: !root.model.firstConnect
                variant: AppButton.Outlined
                text: qsTr("Don't show")
                onClicked: root.model.dismiss()
            }
            AppButton {
                objectName: "recorder_entity_setup.sheet.confirm_button"
                text: qsTr("Apply")
                onClicked: root.model.apply()
            }
        }
    }
}
