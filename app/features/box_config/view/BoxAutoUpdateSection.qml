import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.BoxConfig
import Zavro.Settings

// The box's software updates: whether it installs new versions by itself, and the update it
// found while it does not. Nothing at all until the box has answered.
ColumnLayout {
    id: root

    required property BoxAutoUpdateCubit cubit

    objectName: "box_config.box.auto_update_section"
    visible: root.cubit.loaded
    spacing: 8

    Rectangle {
        Layout.fillWidth: true
        Layout.topMargin: 8
        implicitHeight: 1
        color: root.Theme.current.divider
    }
    Label {
        text: qsTr("Software updates")
        color: root.Theme.current.onSurfaceVariant
        font.pixelSize: 12
    }
    SettingsSwitchRow {
        leftPadding: 0
        rightPadding: 0
        title: qsTr("Automatic updates")
        subtitle: qsTr("When enabled, the Zavro Box installs new versions by itself. When disabled, it keeps checking and reports available updates here.")
        switchKey: "box_config.box.auto_update_toggle"
        value: root.cubit.enabled
        enabled: !root.cubit.toggling
        onChangedTo: value => root.cubit.toggle(value)
    }
    Rectangle {
        objectName: "box_config.box.update_available_hint"
        Layout.fillWidth: true
        visible: root.cubit.showsHint
        implicitHeight: hint.implicitHeight + 24
        radius: 12
        color: Qt.rgba(root.Theme.current.secondary.r, root.Theme.current.secondary.g, root.Theme.current.secondary.b, 0.14)
        ColumnLayout {
            id: hint
            anchors.fill: parent
            anchors.margins: 12
            spacing: 8
            RowLayout {
                spacing: 8
                MdiIcon {
                    codePoint: 0xF06B0
                    size: 22
                    color: root.Theme.current.onSurface
                }
                Label {
                    text: qsTr("Update available")
                    color: root.Theme.current.onSurface
                    font.pixelSize: 14
                    font.weight: Font.DemiBold
                }
            }
            AppLabel {
                Layout.fillWidth: true
                text: qsTr("Version %1 is available for this Zavro Box. The box restarts during installation.").arg(root.cubit.version)
                wrapMode: Text.WordWrap
                color: root.Theme.current.onSurface
                font.pixelSize: 13
            }
            AppButton {
                objectName: "box_config.box.update_now_button"
                visible: !root.cubit.updateRequested
                text: qsTr("Update now")
                busy: root.cubit.startingUpdate
                enabled: !root.cubit.startingUpdate
                onClicked: root.cubit.requestUpdate()
            }
            Label {
                objectName: "box_config.box.update_requested_note"
                Layout.fillWidth: true
                visible: root.cubit.updateRequested
                text: qsTr("Installing the update. The Zavro Box restarts during installation.")
                wrapMode: Text.WordWrap
                color: root.Theme.current.onSurface
                font.pixelSize: 13
            }
        }
    }
}
