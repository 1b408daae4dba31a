pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro

// One entry of an operator control's form, by its kind: a text of one or four lines, a
// drop-down, or a date and time. A text entry starts empty; every change reaches the sheet.
ColumnLayout {
    id: root

    /// The field's row of the sheet's `fields`.
    required property var field
    required property OperatorControlSheetModel sheet
    required property AppTheme theme

    spacing: 4

    Label {
        Layout.fillWidth: true
        text: root.field.label
        font.pixelSize: 13
        font.weight: Font.DemiBold
        color: root.theme.onSurfaceVariant
    }
    AppTextField {
        objectName: root.field.kind === "line" ? root.field.key : ""
        Layout.fillWidth: true
        visible: root.field.kind === "line"
        theme: root.theme
        inputMethodHints: root.field.numeric ? Qt.ImhFormattedNumbersOnly : Qt.ImhNone
        onTextChanged: root.sheet.setText(root.field.id, text)
    }
    ScrollView {
        Layout.fillWidth: true
        Layout.preferredHeight: 4 * 22 + 16
        visible: root.field.kind === "multiline"
        TextArea {
            id: area
            objectName: root.field.kind === "multiline" ? root.field.key : ""
            wrapMode: TextEdit.Wrap
            color: root.theme.onSurface
            font.pixelSize: 15
            background: Rectangle {
                radius: 8
                color: root.theme.dark ? root.theme.surfaceVariant : root.theme.surface
                border.width: area.activeFocus ? 2 : 1
                border.color: area.activeFocus ? root.theme.primary : root.theme.outline
            }
            onTextChanged: root.sheet.setText(root.field.id, text)
        }
    }
    ComboBox {
        id: combo
        objectName: root.field.kind === "choice" ? root.field.key : ""
        Layout.fillWidth: true
        implicitHeight: 42
        visible: root.field.kind === "choice"
        palette.button: root.theme.dark ? root.theme.surfaceVariant : root.theme.surface
        palette.buttonText: root.theme.onSurface
        palette.window: root.theme.surface
        palette.windowText: root.theme.onSurface
        palette.base: root.theme.surface
        palette.text: root.theme.onSurface
        palette.highlight: root.theme.primary
        palette.highlightedText: "white"
        model: root.field.choices
        textRole: "text"
        currentIndex: root.field.current
        displayText: currentIndex < 0 ? qsTr("Choose") : currentText
        background: Rectangle {
            radius: 8
            color: root.theme.dark ? root.theme.surfaceVariant : root.theme.surface
            border.width: 1
            border.color: root.theme.outline
        }
        contentItem: Label {
            leftPadding: 12
            rightPadding: 30
            text: combo.displayText
            verticalAlignment: Text.AlignVCenter
            elide: Text.ElideRight
            font.pixelSize: 15
            color: combo.currentIndex < 0 ? root.theme.onSurfaceVariant : root.theme.onSurface
        }
        onActivated: function (index) {
            root.sheet.choose(root.field.id, index);
        }
    }
    OperatorDateTimeEntry {
        objectName: root.field.kind === "datetime" ? root.field.key : ""
        Layout.fillWidth: true
        visible: root.field.kind === "datetime"
        field: root.field
        sheet: root.sheet
        theme: root.theme
    }
}
