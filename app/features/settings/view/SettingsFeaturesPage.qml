pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Settings

// The optional features of this device, grouped by category, each with its switch, and the
// reset to the defaults.
SettingsScaffold {
    id: root
    objectName: "settings.features"

    required property SettingsController settings

    title: qsTr("Features")

    function featureTitle(name) {
        switch (name) {
        case "sessionStats":
            return qsTr("Session statistics");
        case "tacticsBoards":
            return qsTr("Tactics boards");
        case "externalPresentation":
            return qsTr("Presentation");
        case "voiceChannels":
            return qsTr("Intercom");
        case "playbackV2":
            return qsTr("New video architecture");
        }
        return name;
    }
    function featureDescription(name) {
        switch (name) {
        case "sessionStats":
            return qsTr("Shows how often each tag was used.");
        case "tacticsBoards":
            return qsTr("Whiteboard with draggable tokens on a pitch.");
        case "externalPresentation":
            return qsTr("Mirrors the video to a second display.");
        case "voiceChannels":
            return qsTr("Voice channels over the box Wi-Fi, tied to a session.");
        case "playbackV2":
            return qsTr("Internal dual operation for robust per-segment playback.");
        }
        return "";
    }
    function categoryTitle(category) {
        switch (category) {
        case 0:
            return qsTr("In a session");
        case 1:
            return qsTr("Team");
        case 2:
            return qsTr("Personal");
        }
        return qsTr("Diagnostics");
    }

    Label {
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.bottomMargin: 8
        text: qsTr("Switch off what you don't need — disabled features disappear from the app entirely. This device only.")
        font.pixelSize: 13
        color: root.Theme.current.onSurfaceVariant
        wrapMode: Text.WordWrap
    }

    Repeater {
        model: root.settings.featureRows
        ColumnLayout {
            id: entry
            required property var modelData
            Layout.fillWidth: true
            spacing: 0
            SettingsSectionHeader {
                visible: entry.modelData.header
                text: root.categoryTitle(entry.modelData.category)
            }
            SettingsSwitchRow {
                switchKey: "settings.features.toggle." + entry.modelData.name
                badgeKey: "settings.features.badge." + entry.modelData.name
                title: root.featureTitle(entry.modelData.name)
                subtitle: root.featureDescription(entry.modelData.name)
                subtitleSize: 12
                badge: entry.modelData.experimental ? qsTr("Experimental") : ""
                value: entry.modelData.enabled
                onChangedTo: value => root.settings.setFeatureEnabled(entry.modelData.name, value)
            }
        }
    }

    Button {
        objectName: "settings.features.reset_button"
        Layout.leftMargin: 8
        Layout.topMargin: 16
        flat: true
        hoverEnabled: true
        onClicked: root.settings.resetFeatures()
        background: Rectangle {
            radius: 8
            color: parent.hovered ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
                                            root.Theme.current.primary.b, 0.1)
                                  : "transparent"
        }
        contentItem: Row {
            spacing: 8
            MdiIcon {
                codePoint: 0xF099B
                size: 20
                color: root.Theme.current.primary
            }
            Label {
                anchors.verticalCenter: parent.verticalCenter
                text: qsTr("Reset to defaults")
                font.pixelSize: 14
                font.weight: Font.DemiBold
                color: root.Theme.current.primary
            }
        }
    }
}
