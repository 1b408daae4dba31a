pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// One team's bench across the grid's columns, a cell per column: a filled place shows number
// and name, any other a plus sign. A cell with a slot opens the substitution sheet for it.
RowLayout {
    id: root

    required property NamedRowsModel cells
    required property bool home

    signal substitutionRequested(var cell)

    spacing: 6

    Repeater {
        model: root.cells
        delegate: Rectangle {
            id: cell
            required property string key
            required property bool filled
            required property bool tappable
            required property string number
            required property string name
            required property var slot
            readonly property color tint: root.home ? root.Theme.current.cockpitHome : root.Theme.current.cockpitAway
            objectName: cell.key
            Layout.fillWidth: true
            Layout.preferredWidth: 1
            Layout.preferredHeight: 30
            radius: 6
            color: Qt.rgba(cell.tint.r, cell.tint.g, cell.tint.b, cell.filled ? 0.85 : 0.12)
            border.width: cell.filled ? 0 : 1
            border.color: Qt.rgba(cell.tint.r, cell.tint.g, cell.tint.b, 0.5)

            RowLayout {
                anchors.fill: parent
                anchors.leftMargin: 8
                anchors.rightMargin: 8
                visible: cell.filled
                spacing: 6
                AppLabel {
                    text: cell.number
                    font.pixelSize: 13
                    font.bold: true
                    color: "white"
                }
                AppLabel {
                    Layout.fillWidth: true
                    text: cell.name
                    elide: Text.ElideRight
                    font.pixelSize: 12
                    color: "white"
                }
            }
            MdiIcon {
                anchors.centerIn: parent
                visible: !cell.filled
                codePoint: 0xF0415
                size: 18
                color: "white"
                opacity: cell.tappable ? 0.85 : 0.35
            }
            MouseArea {
                anchors.fill: parent
                enabled: cell.tappable
                onClicked: root.substitutionRequested(cell.slot)
            }
        }
    }
}
