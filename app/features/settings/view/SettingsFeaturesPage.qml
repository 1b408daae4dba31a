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

    function featureTitle(feature: int): string {
        switch (feature) {
        case SettingsKinds.SessionStatsFeature:
            return qsTr("Session statistics");
        case SettingsKinds.TacticsBoardsFeature:
            return qsTr("Tactics boards");
        case SettingsKinds.ExternalPresentationFeature:
            return qsTr("Presentation");
        case SettingsKinds.VoiceChannelsFeature:
            return qsTr("Intercom");
        case SettingsKinds.PlaybackV2Feature:
            return qsTr("New video architecture");
        }
        return "";
    }
    function featureDescription(feature: int): string {
        switch (feature) {
        case SettingsKinds.SessionStatsFeature:
            return qsTr("Shows how often each tag was used.");
        case SettingsKinds.TacticsBoardsFeature:
            return qsTr("Whiteboard with draggable tokens on a pitch.");
        case SettingsKinds.ExternalPresentationFeature:
            return qsTr("Mirrors the video to a second display.");
        case SettingsKinds.VoiceChannelsFeature:
            return qsTr("Voice channels over the box Wi-Fi, tied to a session.");
        case SettingsKinds.PlaybackV2Feature:
            return qsTr("Internal dual operation for robust per-segment playback.");
        }
        return "";
    }
    function categoryTitle(category: int): string {
        switch (category) {
        case SettingsKinds.SessionFeatures:
            return qsTr("In a session");
        case SettingsKinds.TeamFeatures:
            return qsTr("Team");
        case SettingsKinds.PersonalFeatures:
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
            required property string name
            required property int feature
            required property int category
            required property bool experimental
            required property bool switchedOn
            required property bool header
            Layout.fillWidth: true
            spacing: 0
            SettingsSectionHeader {
                visible: entry.header
                text: root.categoryTitle(entry.category)
            }
            SettingsSwitchRow {
                switchKey: "settings.features.toggle." + entry.name
                badgeKey: "settings.features.badge." + entry.name
                title: root.featureTitle(entry.feature)
                subtitle: root.featureDescription(entry.feature)
                subtitleSize: 12
                badge: entry.experimental ? qsTr("Experimental") : ""
                value: entry.switchedOn
                onChangedTo: value => root.settings.setFeatureEnabled(entry.name, value)
            }
        }
    }

    Button {
        id: resetButton
        objectName: "settings.features.reset_button"
        Layout.leftMargin: 8
        Layout.topMargin: 16
        flat: true
        hoverEnabled: true
        onClicked: root.settings.resetFeatures()
        background: Rectangle {
            radius: 8
            color: resetButton.hovered ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g,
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
