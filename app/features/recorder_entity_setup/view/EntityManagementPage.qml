pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.RecorderEntitySetup
import Zavro.Settings

// The teams this device has decided on: the shown ones, then the hidden ones, each card with
// where the team was first seen and its hide or show button.
SettingsScaffold {
    id: root
    objectName: "recorder_entity_setup.management"

    required property EntityManagementModel teams

    readonly property int visibleCount: root.teams.visible.count
    readonly property int hiddenCount: root.teams.hidden.count

    title: qsTr("Manage teams")

    component SectionHeader: Label {
        id: header
        required property bool present
        Layout.fillWidth: true
        Layout.leftMargin: 4
        property real shownHeight: header.present ? implicitHeight : 0
        Layout.preferredHeight: header.shownHeight
        opacity: header.present ? 1 : 0
        clip: true
        font.pixelSize: 12
        font.weight: Font.DemiBold
        font.letterSpacing: 0.8
        color: header.Theme.current.primary
        topPadding: 8
        bottomPadding: 8
        Behavior on shownHeight {
            NumberAnimation {
                duration: 280
                easing.type: Easing.InOutQuad
            }
        }
        Behavior on opacity {
            NumberAnimation {
                duration: 280
            }
        }
    }

    BusyIndicator {
        objectName: "recorder_entity_setup.management.loading"
        Layout.alignment: Qt.AlignHCenter
        Layout.topMargin: 48
        visible: !root.teams.loaded
        running: visible
        palette.dark: root.Theme.current.primary
        palette.text: root.Theme.current.primary
    }
    Label {
        objectName: "recorder_entity_setup.management.empty"
        Layout.fillWidth: true
        Layout.topMargin: 48
        visible: root.teams.loaded && root.visibleCount === 0 && root.hiddenCount === 0
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: qsTr("No teams stored yet. Connect to a box to get started.")
        font.pixelSize: 15
        color: root.Theme.current.onSurfaceVariant
    }

    ColumnLayout {
        visible: root.teams.loaded
        Layout.fillWidth: true
        Layout.leftMargin: 12
        Layout.rightMargin: 12
        spacing: 0

        SectionHeader {
            objectName: "recorder_entity_setup.management.visible_header"
            present: root.visibleCount > 0
            text: qsTr("Visible (%1)").arg(root.visibleCount).toUpperCase()
        }
        EntityManagementList {
            objectName: "recorder_entity_setup.management.visible_list"
            Layout.fillWidth: true
            Layout.preferredHeight: contentHeight
            shown: true
            model: root.teams.visible
            onToggled: entityId => root.teams.toggle(entityId)
        }
        Rectangle {
            objectName: "recorder_entity_setup.management.divider"
            Layout.fillWidth: true
            Layout.topMargin: 8
            Layout.bottomMargin: 8
            visible: root.visibleCount > 0 && root.hiddenCount > 0
            implicitHeight: 1
            color: root.Theme.current.divider
        }
        SectionHeader {
            objectName: "recorder_entity_setup.management.hidden_header"
            present: root.hiddenCount > 0
            text: qsTr("Hidden (%1)").arg(root.hiddenCount).toUpperCase()
        }
        EntityManagementList {
            objectName: "recorder_entity_setup.management.hidden_list"
            Layout.fillWidth: true
            Layout.preferredHeight: contentHeight
            shown: false
            model: root.teams.hidden
            onToggled: entityId => root.teams.toggle(entityId)
        }
    }
}
