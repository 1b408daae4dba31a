import QtQuick
import QtQuick.Controls
import Zavro.Shared

// "Storage full" for a nearly full disk: what to do about it, and a way to the data settings.
// Neither button retries the download.
ThemedDialog {
    id: root

    required property bool dark
    /// Set by the settings button, which closes the dialog before the settings open.
    property bool settingsChosen: false

    objectName: "settings.disk_near_full_dialog"
    Theme.current: AppTheme {
        dark: root.dark
    }
    title: qsTr("Storage full")
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside

    contentItem: Label {
        text: qsTr("Device storage is almost full. Use \"Clear storage\" or the system Settings to free space before downloading more videos.")
        color: root.Theme.current.onSurfaceVariant
        wrapMode: Text.WordWrap
        width: Math.min(480, implicitWidth)
    }

    rejectText: qsTr("Cancel")
    rejectKey: "settings.disk_near_full_dialog.cancel_button"
    acceptText: qsTr("Settings")
    acceptKey: "settings.disk_near_full_dialog.open_settings_button"
    // The choice is known before the dialog closes: whoever waits for it reads it on `closed`.
    acceptCloses: false
    onConfirmRequested: {
        root.settingsChosen = true;
        root.close();
    }
}
