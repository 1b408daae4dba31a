pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Settings

// What is installed and whether a newer release exists: the versions, the update banner, the
// update check and the automatic checks, the licences, the diagnostics and, for those who may,
// the developer entries.
SettingsScaffold {
    id: root
    objectName: "settings.about"

    required property SettingsController settings
    required property AboutPageModel about
    required property AppUpdateCubit updates
    /// The diagnostics section shows only with its model.
    property DiagnosticsSectionModel diagnostics: null
    /// The check dialog's own containers, a new one at each opening.
    property AppUpdateChecks updateChecks: null

    signal logsRequested

    title: qsTr("About")
    Component.onCompleted: root.updates.checkNow(false)

    ColumnLayout {
        Layout.fillWidth: true
        Layout.bottomMargin: 8
        spacing: 6
        Image {
            Layout.fillWidth: true
            Layout.preferredHeight: 56
            Layout.topMargin: 8
            horizontalAlignment: Image.AlignHCenter
            source: "qrc:/assets/logo.svg"
            cache: false
            sourceSize.height: 56
            height: 56
            fillMode: Image.PreserveAspectFit
        }
        Label {
            Layout.alignment: Qt.AlignHCenter
            text: "Zavro"
            font.pixelSize: 26
            font.weight: Font.Bold
            color: root.Theme.current.onSurface
        }
        AppLabel {
            objectName: "settings.about.app_version"
            Layout.alignment: Qt.AlignHCenter
            text: qsTr("Version %1").arg(root.about.appVersion)
            font.pixelSize: 14
            color: root.Theme.current.onSurfaceVariant
        }
        AppLabel {
            objectName: "settings.about.recorder_version"
            Layout.alignment: Qt.AlignHCenter
            visible: root.about.recorderVersion.length > 0
            text: qsTr("Recorder version %1").arg(root.about.recorderVersion)
            font.pixelSize: 14
            color: root.Theme.current.onSurfaceVariant
        }
    }

    AppUpdateBanner {
        cubit: root.updates
        onUpdateRequested: root.about.openUpdateFlow()
    }
    SettingsDivider {
    }

    SettingsTile {
        objectName: "settings.about.check_for_updates_tile"
        visible: root.updates.updateChecksActive
        codePoint: 0xF06B0
        title: qsTr("Check for updates")
        onClicked: {
            if (root.updateChecks) {
                checkDialog.cubit = root.updateChecks.create();
                checkDialog.open();
            }
        }
    }
    SettingsSwitchRow {
        switchKey: "settings.about.automatic_updates_toggle"
        visible: root.updates.updateChecksActive
        codePoint: 0xF06B0
        title: qsTr("Automatic updates")
        subtitle: qsTr("Check for new versions regularly and let you know as soon as one is ready.")
        value: root.settings.automaticUpdateChecks
        onChangedTo: value => root.settings.setAutomaticUpdateChecks(value)
    }
    SettingsTile {
        objectName: "settings.about.licenses_tile"
        codePoint: 0xF09EE
        title: qsTr("Open source licenses")
        onClicked: licenses.open()
    }

    ColumnLayout {
        objectName: "settings.about.diagnostics_unavailable"
        visible: root.about.logUnavailable
        Layout.fillWidth: true
        spacing: 0
        SettingsDivider {
        }
        SettingsSectionHeader {
            text: qsTr("Diagnostics")
        }
        Label {
            objectName: "settings.about.diagnostics_unavailable_notice"
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            text: qsTr("The diagnostic log could not be opened, so Zavro keeps no log during this run and there are no diagnostics to save. Restart Zavro to try again; if this stays, check the free space on the disk and that the log folder can be written.")
            font.pixelSize: 13
            color: root.Theme.current.error
            wrapMode: Text.WordWrap
        }
        TextEdit {
            objectName: "settings.about.diagnostics_unavailable_reason"
            visible: text.length > 0
            Layout.fillWidth: true
            Layout.leftMargin: 16
            Layout.rightMargin: 16
            Layout.topMargin: 4
            readOnly: true
            selectByMouse: true
            text: root.about.logUnavailableReason
            font.pixelSize: 12
            font.family: "monospace"
            color: root.Theme.current.onSurfaceVariant
            selectionColor: root.Theme.current.primary
            wrapMode: TextEdit.WrapAnywhere
        }
    }

    Repeater {
        model: root.about.showsDiagnostics && root.diagnostics !== null ? 1 : 0
        DesktopDiagnosticsSection {
            section: root.diagnostics
        }
    }

    ColumnLayout {
        objectName: "settings.about.developer"
        visible: root.about.showsDeveloperEntries
        Layout.fillWidth: true
        spacing: 0
        SettingsDivider {
        }
        SettingsSectionHeader {
            text: qsTr("Diagnostics")
        }
        SettingsTile {
            objectName: "settings.about.git_revision_tile"
            codePoint: 0xF062C
            title: "Git revision"
            subtitle: root.about.gitRevision
            chevron: false
            hoverEnabled: false
        }
        SettingsTile {
            objectName: "settings.about.show_logs_tile"
            codePoint: 0xF0EAF
            title: qsTr("Show Logs")
            onClicked: root.router.openLogInfo()
        }
        SettingsTile {
            objectName: "settings.about.share_database_tile"
            codePoint: 0xF162C
            title: qsTr("Share Database")
            // This desktop has no share sheet: the tile saves a copy where the user chooses.
            subtitle: root.about.databaseSaveFailed
                      ? qsTr("The database copy could not be saved.")
                      : root.about.databaseSavedTo.length > 0
                        ? qsTr("Copy saved: %1").arg(root.about.databaseSavedTo)
                        : qsTr("Saves a copy without sign-in data to a folder of your choice.")
            enabled: !root.about.databaseSaving
            onClicked: root.about.shareDatabase()
        }
    }

    Item {
        AppUpdateCheckDialog {
            id: checkDialog
            cubit: root.updates
            appVersion: root.about.appVersion
            onInstallRequested: root.about.openUpdateFlow()
        }
        OpenSourceLicensesDialog {
            id: licenses
            appVersion: root.about.appVersion
        }
    }
}
