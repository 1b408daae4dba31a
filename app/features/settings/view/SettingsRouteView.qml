pragma ComponentBehavior: Bound
import QtQuick
import Zavro

// The body of the settings routes: the hub and the settings pages over one settings controller,
// the page chosen by the route. Its own file, shown like the home route's.
Item {
    id: root

    required property string routeName
    required property AppTheme theme
    required property AppRouterController router

    SettingsController {
        id: controller
    }
    SettingsPagesHost {
        id: host
        routeName: root.routeName
    }

    Repeater {
        model: root.routeName === "SettingsRoute" ? 1 : 0
        SettingsPage {
            width: root.width
            height: root.height
            settings: controller
            theme: root.theme
            router: root.router
        }
    }
    Repeater {
        model: root.routeName === "SettingsAppearanceRoute" ? 1 : 0
        SettingsAppearancePage {
            width: root.width
            height: root.height
            settings: controller
            theme: root.theme
            router: root.router
        }
    }
    Repeater {
        model: root.routeName === "SettingsNotificationsRoute" ? 1 : 0
        SettingsNotificationsPage {
            width: root.width
            height: root.height
            settings: controller
            theme: root.theme
            router: root.router
        }
    }
    Repeater {
        model: root.routeName === "SettingsDataRoute" ? 1 : 0
        SettingsDataPage {
            width: root.width
            height: root.height
            settings: controller
            budget: host.budget
            theme: root.theme
            router: root.router
        }
    }
    Repeater {
        model: root.routeName === "StorageRoute" && host.storage !== null ? 1 : 0
        StoragePage {
            width: root.width
            height: root.height
            cubit: host.storage
            theme: root.theme
            router: root.router
        }
    }
    Repeater {
        model: root.routeName === "SettingsAboutRoute" && host.about !== null ? 1 : 0
        SettingsAboutPage {
            width: root.width
            height: root.height
            settings: controller
            about: host.about
            updates: host.updates
            diagnostics: host.diagnostics
            createUpdateCheck: () => host.createUpdateCheck()
            theme: root.theme
            router: root.router
        }
    }
    Repeater {
        model: root.routeName === "EntityManagementRoute" ? 1 : 0
        Item {
            width: root.width
            height: root.height
            EntityManagementModel {
                id: teams
            }
            EntityManagementPage {
                anchors.fill: parent
                teams: teams
                theme: root.theme
                router: root.router
            }
        }
    }
    Repeater {
        model: root.routeName === "SettingsFeaturesRoute" ? 1 : 0
        SettingsFeaturesPage {
            width: root.width
            height: root.height
            settings: controller
            theme: root.theme
            router: root.router
        }
    }
}
