import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The question before a saved uplink network is removed; for the joined one it warns that the
// box may lose its internet connection.
ThemedDialog {
    id: root

    property string ssid
    property bool connected: false

    signal confirmed(string ssid, bool connected)

    function ask(ssid, connected) {
        root.ssid = ssid;
        root.connected = connected;
        root.open();
    }

    title: qsTr("Are you sure?")
    closePolicy: Popup.CloseOnEscape

    ColumnLayout {
        objectName: "box_config.router.glinet.forget_dialog.body"
        width: parent ? parent.width : implicitWidth
        spacing: 8
        AppLabel {
            Layout.fillWidth: true
            text: qsTr("Do you really want to delete '%1'?").arg(root.ssid)
            wrapMode: Text.WordWrap
            color: root.Theme.current.onSurface
        }
        Label {
            Layout.fillWidth: true
            visible: root.connected
            text: qsTr("The Zavro box is currently connected to this network — it may lose its internet connection.")
            wrapMode: Text.WordWrap
            color: root.Theme.current.error
            font.pixelSize: 12
        }
    }

    rejectText: qsTr("Cancel")
    rejectKey: "session.deletion_dialog.cancel_button"
    acceptText: qsTr("Confirm")
    acceptKey: "session.deletion_dialog.confirm_button"
    danger: true
    onAccepted: root.confirmed(root.ssid, root.connected)
}
