pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Settings

// The in-app notifications switch.
SettingsScaffold {
    id: root
    objectName: "settings.notifications"

    required property SettingsController settings

    title: qsTr("Notifications")

    SettingsSwitchRow {
        switchKey: "settings.notifications.in_app_toggle"
        codePoint: 0xF009C
        title: qsTr("In-app notifications")
        subtitle: qsTr("Show scene and sync events as notifications")
        value: root.settings.inAppNotifications
        onChangedTo: value => root.settings.setInAppNotifications(value)
    }
}
