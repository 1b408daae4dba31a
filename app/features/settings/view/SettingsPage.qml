pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Settings
import Zavro.Shared

// The settings hub: the preferences, the content kept on this device and the rest, each tile
// pushing its page over the hub.
SettingsScaffold {
    id: root
    objectName: "settings.hub"

    required property SettingsController settings

    title: qsTr("Settings")

    SettingsSectionHeader {
        text: qsTr("Preferences")
    }
    SettingsTile {
        objectName: "settings.hub.appearance_tile"
        codePoint: 0xF0E0C
        title: qsTr("Appearance")
        onClicked: root.router.openSettings(AppRouterController.Appearance)
    }
    SettingsTile {
        objectName: "settings.hub.notifications_tile"
        codePoint: 0xF009C
        title: qsTr("Notifications")
        onClicked: root.router.openSettings(AppRouterController.Notifications)
    }
    SettingsTile {
        objectName: "settings.hub.data_tile"
        codePoint: 0xF07AF
        title: qsTr("Data usage")
        subtitle: qsTr("Mobile data and auto-download")
        onClicked: root.router.openSettings(AppRouterController.Data)
    }
    SettingsTile {
        objectName: "settings.hub.features_tile"
        codePoint: 0xF1542
        title: qsTr("Features")
        subtitle: qsTr("Hide features you don't need")
        onClicked: root.router.openSettings(AppRouterController.Features)
    }

    SettingsDivider {
    }
    SettingsSectionHeader {
        text: qsTr("Content")
    }
    SettingsTile {
        objectName: "settings.hub.entities_tile"
        codePoint: 0xF0B58
        title: qsTr("Manage teams")
        subtitle: root.settings && root.settings.hiddenTeams > 0
                  ? qsTr("%n hidden", "", root.settings.hiddenTeams)
                                                : ""
        onClicked: root.router.openSettings(AppRouterController.Entities)
    }
    SettingsTile {
        objectName: "settings.hub.storage_tile"
        codePoint: 0xF0479
        title: qsTr("Local storage")
        subtitle: qsTr("Manage downloaded recordings and free up space.")
        onClicked: root.router.openStorage()
    }

    SettingsDivider {
    }
    SettingsSectionHeader {
        text: qsTr("More")
    }
    SettingsTile {
        objectName: "settings.hub.legal_tile"
        codePoint: 0xF029B
        title: qsTr("Legal documents")
        onClicked: root.router.openSettings(AppRouterController.Legal)
    }
    SettingsTile {
        objectName: "settings.hub.about_tile"
        codePoint: 0xF02FD
        title: qsTr("About")
        subtitle: qsTr("Version, diagnostics and more")
        onClicked: root.router.openSettings(AppRouterController.About)
    }
}
