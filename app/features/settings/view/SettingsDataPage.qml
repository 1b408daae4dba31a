pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Settings

// Mobile data and auto-download, and the storage budget below them.
SettingsScaffold {
    id: root
    objectName: "settings.data"

    required property SettingsController settings
    /// The storage budget section shows only with a container.
    property StorageBudgetCubit budget: null

    title: qsTr("Data usage")

    SettingsSectionHeader {
        text: qsTr("Data usage")
    }
    SettingsSwitchRow {
        switchKey: "settings.data.playback_on_mobile_toggle"
        codePoint: 0xF040D
        title: qsTr("Playback on mobile data")
        subtitle: qsTr("Watch videos and livestreams without Wi-Fi. Uses mobile data.")
        value: root.settings.playbackOnMobileData
        onChangedTo: value => root.settings.setPlaybackOnMobileData(value)
    }
    SettingsSwitchRow {
        switchKey: "settings.data.download_on_mobile_toggle"
        codePoint: 0xF0B7D
        title: qsTr("Downloads on mobile data")
        subtitle: qsTr("Download recordings without Wi-Fi. Can use a lot of mobile data.")
        value: root.settings.downloadOnMobileData
        onChangedTo: value => root.settings.setDownloadOnMobileData(value)
    }
    SettingsDivider {
    }
    SettingsSectionHeader {
        text: qsTr("Downloads")
    }
    SettingsSwitchRow {
        switchKey: "settings.data.auto_download_toggle"
        codePoint: 0xF0997
        title: qsTr("Auto-download")
        subtitle: qsTr("Pull new recordings onto your device. Otherwise they stream from the cloud on demand.")
        value: root.settings.autoDownload
        onChangedTo: value => root.settings.setAutoDownload(value)
    }
    SettingsDivider {
    }
    Repeater {
        model: root.budget !== null ? 1 : 0
        StorageBudgetSection {
            cubit: root.budget
            settings: root.settings
        }
    }
}
