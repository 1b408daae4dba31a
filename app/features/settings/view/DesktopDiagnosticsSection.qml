pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Settings

// How much diagnostic logging the app keeps, the state of the log, the saved archive and the
// log folder with its path.
ColumnLayout {
    id: root
    objectName: "settings.about.diagnostics"

    required property DiagnosticsSectionModel section

    Layout.fillWidth: true
    spacing: 0
    Component.onCompleted: root.section.refresh()

    SettingsDivider {
    }
    SettingsSectionHeader {
        text: qsTr("Diagnostics")
    }
    Label {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        text: qsTr("Logs are saved automatically for up to 7 days, using at most 100 MB. Older logs may be removed earlier when the limit is reached.")
        font.pixelSize: 13
        color: root.Theme.current.onSurfaceVariant
        wrapMode: Text.WordWrap
    }
    AppLabel {
        objectName: "settings.about.diagnostics_status"
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 8
        text: root.section.statusKind === SettingsKinds.LogsFailed
              ? qsTr("Some logs could not be saved or read. You can try exporting the available files or opening the log folder.")
              : root.section.statusKind === SettingsKinds.LogsPending ? "…"
              : root.section.statusKind === SettingsKinds.NoLogs ? qsTr("No saved logs yet.")
              : qsTr("%1 MB · %2 to %3 (UTC)").arg(root.section.megabytes).arg(root.section.fromDate).arg(root.section.toDate)
        font.pixelSize: 13
        color: root.section.statusKind === SettingsKinds.LogsFailed ? root.Theme.current.error : root.Theme.current.onSurface
        wrapMode: Text.WordWrap
    }
    SettingsTile {
        objectName: "settings.about.save_diagnostics"
        Layout.topMargin: 4
        codePoint: root.section.busy ? 0 : 0xF0818
        title: qsTr("Save diagnostics…")
        chevron: false
        enabled: !root.section.busy
        onClicked: root.section.startSave()
        BusyIndicator {
            x: 16
            anchors.verticalCenter: parent.verticalCenter
            width: 24
            height: 24
            visible: root.section.busy
            running: visible
            palette.dark: root.Theme.current.primary
            palette.text: root.Theme.current.primary
        }
    }
    SettingsTile {
        objectName: "settings.about.open_log_directory"
        codePoint: 0xF0DCF
        title: qsTr("Open log folder")
        chevron: false
        onClicked: root.section.startOpenFolder()
    }
    TextEdit {
        objectName: "settings.about.log_directory"
        Layout.fillWidth: true
        Layout.leftMargin: 56
        Layout.rightMargin: 16
        readOnly: true
        selectByMouse: true
        text: root.section.directory
        font.pixelSize: 12
        font.family: "monospace"
        color: root.Theme.current.onSurfaceVariant
        selectionColor: root.Theme.current.primary
        wrapMode: TextEdit.WrapAnywhere
    }
    TextEdit {
        objectName: "settings.about.diagnostics_message"
        visible: root.section.messageKind !== SettingsKinds.NoSaveMessage
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 8
        readOnly: true
        selectByMouse: true
        text: root.section.messageKind === SettingsKinds.Saved
              ? qsTr("Diagnostics saved: %1").arg(root.section.savedPath)
              : qsTr("The action could not be completed. Check the destination and available disk space.")
        font.pixelSize: 13
        color: root.section.messageKind === SettingsKinds.Saved ? root.Theme.current.onSurface : root.Theme.current.error
        selectionColor: root.Theme.current.primary
        wrapMode: TextEdit.Wrap
    }
}
