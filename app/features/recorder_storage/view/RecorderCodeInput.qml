pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.RecorderStorage

// Six cells over an invisible text field: typing and pasting keep the digits only, six at most;
// Enter submits. The cell that takes the next digit is marked while the field has the focus.
Item {
    id: root

    required property RecorderStorageCubit cubit
    required property string code
    property bool hasError: false

    signal edited(string text)
    signal submitted()

    implicitHeight: 64
    implicitWidth: 6 * 48 + 5 * 8

    TextField {
        id: field
        objectName: "recorder_storage.pair_dialog.code_field"
        anchors.fill: parent
        text: root.code
        enabled: root.enabled
        color: "transparent"
        selectionColor: "transparent"
        selectedTextColor: "transparent"
        cursorVisible: false
        background: null
        inputMethodHints: Qt.ImhDigitsOnly
        focus: true
        Component.onCompleted: forceActiveFocus()
        onTextEdited: {
            const filtered = root.cubit.filterCode(text);
            if (filtered !== text)
                text = filtered;
            root.edited(text);
        }
        onAccepted: root.submitted()
        cursorDelegate: Item {}
    }
    MouseArea {
        anchors.fill: parent
        enabled: root.enabled
        onClicked: field.forceActiveFocus()
    }
    Row {
        anchors.centerIn: parent
        spacing: 8
        Repeater {
            model: 6
            Rectangle {
                id: cell
                required property int index
                readonly property bool active: root.enabled && field.activeFocus
                                               && (root.code.length === cell.index
                                                   || (cell.index === 5 && root.code.length === 6))
                objectName: "recorder_storage.pair_dialog.code_cell." + cell.index
                width: Math.max(36, (root.width - 40) / 6)
                height: 56
                radius: 10
                color: root.enabled ? root.Theme.current.surface : root.Theme.current.surfaceVariant
                border.width: cell.active ? 2 : 1
                border.color: root.hasError ? root.Theme.current.error
                            : cell.active ? root.Theme.current.primary : root.Theme.current.outline
                Behavior on border.color {
                    ColorAnimation {
                        duration: 140
                        easing.type: Easing.OutCubic
                    }
                }
                AppLabel {
                    anchors.centerIn: parent
                    text: root.code.length > cell.index ? root.code.charAt(cell.index) : ""
                    color: root.hasError ? root.Theme.current.error : root.Theme.current.onSurface
                    font.pixelSize: 24
                    font.weight: Font.DemiBold
                }
            }
        }
    }
}
