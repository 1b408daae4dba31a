pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Settings

// Theme and language, each a row with a segmented choice at its end. A tap on the selected
// option does nothing; any other writes the setting, and the whole app follows at once.
SettingsScaffold {
    id: root
    objectName: "settings.appearance"

    required property SettingsController settings

    title: qsTr("Appearance")

    component ChoiceRow: RowLayout {
        id: row
        required property string label
        required property int codePoint
        default property alias options: choices.data
        Layout.fillWidth: true
        Layout.leftMargin: 16
        Layout.rightMargin: 16
        Layout.topMargin: 10
        Layout.bottomMargin: 10
        spacing: 16
        MdiIcon {
            codePoint: row.codePoint
            size: 24
            color: row.Theme.current.onSurfaceVariant
        }
        AppLabel {
            Layout.fillWidth: true
            text: row.label
            font.pixelSize: 16
            color: row.Theme.current.onSurface
        }
        Row {
            id: choices
            spacing: 4
        }
    }

    ChoiceRow {
        label: qsTr("Theme")
        codePoint: 0xF0E0C
        Repeater {
            model: [{
                    "mode": "system",
                    "glyph": 0xF00E1,
                    "tip": qsTr("System")
                }, {
                    "mode": "light",
                    "glyph": 0xF05A8,
                    "tip": qsTr("Light")
                }, {
                    "mode": "dark",
                    "glyph": 0xF0594,
                    "tip": qsTr("Dark")
                }]
            SettingsChoice {
                id: option
                required property var modelData
                objectName: "settings.appearance.theme." + modelData.mode
                selected: root.settings.themeMode === modelData.mode
                tip: modelData.tip
                onClicked: if (!selected) root.settings.chooseTheme(modelData.mode)
                MdiIcon {
                    anchors.centerIn: parent
                    codePoint: option.modelData.glyph
                    size: 20
                    color: option.selected ? root.Theme.current.primary : root.Theme.current.onSurfaceVariant
                }
            }
        }
    }
    SettingsDivider {
        Layout.topMargin: 0
        Layout.bottomMargin: 0
    }
    ChoiceRow {
        label: qsTr("Language")
        codePoint: 0xF05CA
        Repeater {
            model: [{
                    "code": "de",
                    "tip": "Deutsch"
                }, {
                    "code": "en",
                    "tip": "English"
                }]
            SettingsChoice {
                id: language
                required property var modelData
                objectName: "settings.appearance.language." + modelData.code
                selected: root.settings.language === modelData.code
                tip: modelData.tip
                onClicked: if (!selected) root.settings.chooseLanguage(modelData.code)
                LanguageFlag {
                    anchors.centerIn: parent
                    code: language.modelData.code
                    opacity: language.selected ? 1 : 0.6
                }
            }
        }
    }
}
