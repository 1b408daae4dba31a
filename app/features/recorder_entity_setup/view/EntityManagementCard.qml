pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RecorderEntitySetup

// One team with a decision on this device: its name, where it was first seen (a box or the
// cloud) and the button that hides or shows it.
Rectangle {
    id: root

    required property string rowId
    required property string title
    /// An `EntitySetupKinds` origin.
    required property int origin
    required property string originLabel
    required property bool shown

    signal toggled

    implicitHeight: 68
    radius: 12
    color: root.Theme.current.surface
    border.width: 1
    border.color: root.Theme.current.cardBorder
    clip: true

    RowLayout {
        anchors.fill: parent
        anchors.leftMargin: 16
        anchors.rightMargin: 8
        spacing: 12
        MdiIcon {
            codePoint: 0xF0B58
            size: 24
            color: root.shown ? root.Theme.current.primary : root.Theme.current.onSurfaceVariant
            opacity: root.shown ? 1 : 0.7
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            AppLabel {
                Layout.fillWidth: true
                text: root.title
                font.pixelSize: 16
                font.weight: Font.Medium
                color: root.Theme.current.onSurface
                elide: Text.ElideRight
                opacity: root.shown ? 1 : 0.75
            }
            RowLayout {
                Layout.fillWidth: true
                spacing: 6
                MdiIcon {
                    codePoint: root.origin === EntitySetupKinds.Cloud ? 0xF0163 : 0xF0814
                    size: 14
                    color: root.Theme.current.onSurfaceVariant
                }
                AppLabel {
                    objectName: "recorder_entity_setup.management.origin." + root.rowId
                    Layout.fillWidth: true
                    text: root.origin === EntitySetupKinds.Cloud && root.originLabel.length === 0
                          ? qsTr("Cloud sync") : root.originLabel
                    font.pixelSize: 13
                    color: root.Theme.current.onSurfaceVariant
                    elide: Text.ElideRight
                    maximumLineCount: 1
                }
            }
        }
        Button {
            id: toggle
            objectName: "recorder_entity_setup.management.toggle." + root.rowId
            flat: true
            hoverEnabled: true
            onClicked: root.toggled()
            background: Rectangle {
                radius: 8
                color: toggle.hovered ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                                                root.Theme.current.primary.b, 0.1)
                                      : "transparent"
            }
            contentItem: Label {
                text: root.shown ? qsTr("Hide") : qsTr("Show")
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: root.Theme.current.primary
                horizontalAlignment: Text.AlignHCenter
                verticalAlignment: Text.AlignVCenter
            }
        }
    }
}
