pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.SportEngine

// One entry of an operator control's form, by its kind: a text of one or four lines, a
// drop-down, or a date and time. A text entry starts empty; every change reaches the sheet.
ColumnLayout {
    id: root

    // The field's row of the sheet's `fields`.
    required property string rowId
    required property int kind
    required property bool numeric
    required property string label
    required property string key
    required property var choices
    required property int current
    required property string valueText
    required property OperatorControlSheetModel sheet

    spacing: 4

    AppLabel {
        Layout.fillWidth: true
        text: root.label
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: root.Theme.current.onSurfaceVariant
    }
    AppTextField {
        objectName: root.kind === SportEngineKind.Line ? root.key : ""
        Layout.fillWidth: true
        visible: root.kind === SportEngineKind.Line
        inputMethodHints: root.numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
        onTextChanged: root.sheet.setText(root.rowId, text)
    }
    ScrollView {
        Layout.fillWidth: true
        Layout.preferredHeight: 4 * 22 + 16
        visible: root.kind === SportEngineKind.Multiline
        TextArea {
            id: area
            objectName: root.kind === SportEngineKind.Multiline ? root.key : ""
            wrapMode: TextEdit.Wrap
            color: root.Theme.current.onSurface
            font.pixelSize: 15
            background: Rectangle {
                radius: 8
                color: root.Theme.current.dark ? root.Theme.current.surfaceVariant : root.Theme.current.surface
                border.width: area.activeFocus ? 2 : 1
                border.color: area.activeFocus ? root.Theme.current.primary : root.Theme.current.outline
            }
            onTextChanged: root.sheet.setText(root.rowId, text)
        }
    }
    ComboBox {
        id: combo
        objectName: root.kind === SportEngineKind.Choice ? root.key : ""
        Layout.fillWidth: true
        implicitHeight: 42
        visible: root.kind === SportEngineKind.Choice
        palette.button: root.Theme.current.dark ? root.Theme.current.surfaceVariant : root.Theme.current.surface
        palette.buttonText: root.Theme.current.onSurface
        palette.window: root.Theme.current.surface
        palette.windowText: root.Theme.current.onSurface
        palette.base: root.Theme.current.surface
        palette.text: root.Theme.current.onSurface
        palette.highlight: root.Theme.current.primary
        palette.highlightedText: "white"
        model: root.choices
        textRole: "text"
        currentIndex: root.current
        displayText: currentIndex < 0 ? qsTr("Choose") : currentText
        background: Rectangle {
            radius: 8
            color: root.Theme.current.dark ? root.Theme.current.surfaceVariant : root.Theme.current.surface
            border.width: 1
            border.color: root.Theme.current.outline
        }
        contentItem: AppLabel {
            leftPadding: 12
            rightPadding: 30
            text: combo.displayText
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font.pixelSize: 15
            color: combo.currentIndex < 0 ? root.Theme.current.onSurfaceVariant : root.Theme.current.onSurface
        }
        // The choices' texts come from the sport definition: the list shows them as they stand.
        delegate: ItemDelegate {
            id: choice
            required property var modelData
            required property int index
            width: ListView.view ? ListView.view.width : combo.width
            highlighted: combo.highlightedIndex === choice.index
            contentItem: AppLabel {
                text: choice.modelData.text
                verticalAlignment: Text.AlignVCenter
                elide: Text.ElideRight
                font.weight: combo.currentIndex === choice.index ? Font.DemiBold : Font.Normal
                color: choice.highlighted ? combo.palette.highlightedText : combo.palette.text
            }
        }
        onActivated: function (index) {
            root.sheet.choose(root.rowId, index);
        }
    }
    OperatorDateTimeEntry {
        objectName: root.kind === SportEngineKind.DateTime ? root.key : ""
        Layout.fillWidth: true
        visible: root.kind === SportEngineKind.DateTime
        fieldId: root.rowId
        fieldKey: root.key
        valueText: root.valueText
        sheet: root.sheet
    }
}
