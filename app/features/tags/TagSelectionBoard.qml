pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// Picks a set of tags outside live tagging: one section per category, its header selecting or
// clearing the whole category, one chip per tag that toggles it. It shows the sections it is
// given and only reports taps; its owner makes and stores the new selection.
Column {
    id: root

    /// The sections of `tagSelectionSections`, keyed by category: a tap changes the row of its
    /// category in place.
    property KeyedRowsModel sections: null

    signal tagToggled(string tagUuid)
    signal categoryToggled(string categoryUuid)

    objectName: "session.tag_selection.board"
    spacing: 5

    Repeater {
        model: root.sections

        delegate: Column {
            id: section
            required property var row
            // The tints are the section's own: its delegates are deleted a turn after the board,
            // and a hover that ends as they go re-reads them when the board is gone.
            readonly property color tone: section.row.color
            function tint(a) {
                return Qt.rgba(section.tone.r, section.tone.g, section.tone.b, a);
            }

            width: root.width
            spacing: 5

            Rectangle {
                objectName: "session.tag_selection.category_toggle." + section.row.uuid
                width: parent.width
                height: 30
                radius: 6
                color: section.tint(headerArea.containsMouse ? 0.32 : 0.22)

                AppLabel {
                    anchors.left: parent.left
                    anchors.leftMargin: 10
                    anchors.right: parent.right
                    anchors.rightMargin: 10
                    anchors.verticalCenter: parent.verticalCenter
                    text: section.row.name
                    elide: Text.ElideRight
                    font.bold: true
                    font.pixelSize: 13
                    color: root.Theme.current.onSurface
                }
                MouseArea {
                    id: headerArea
                    anchors.fill: parent
                    hoverEnabled: true
                    onClicked: root.categoryToggled(section.row.uuid)
                }
            }

            // Chips in wrapping rows; the chips of a row stretch to fill it.
            Flow {
                id: flow
                width: parent.width
                spacing: 3

                readonly property real natural: 118

                Repeater {
                    model: section.row.tags

                    delegate: Rectangle {
                        id: chip
                        required property var modelData
                        required property int index

                        readonly property int perRow: Math.max(1, Math.floor((flow.width + 3) / (flow.natural + 3)))
                        readonly property int rowCount: Math.ceil(section.row.tags.length / perRow)
                        readonly property int row: Math.floor(chip.index / perRow)
                        readonly property int inRow: row < rowCount - 1 ? perRow
                                                     : section.row.tags.length - row * perRow

                        objectName: "session.tag_selection.tag." + chip.modelData.uuid
                        width: Math.floor((flow.width - (inRow - 1) * 3) / inRow)
                        height: Math.max(34, chipRow.implicitHeight + 10)
                        radius: 6
                        color: chip.modelData.selected ? section.row.color
                                                       : (chipArea.containsMouse ? section.tint(0.12) : "transparent")
                        border.width: 1
                        border.color: section.tint(0.8)

                        Row {
                            id: chipRow
                            anchors.centerIn: parent
                            spacing: 4
                            AppLabel {
                                anchors.verticalCenter: parent.verticalCenter
                                width: Math.min(implicitWidth, chip.width - (hiddenMark.visible ? 26 : 10))
                                text: chip.modelData.label
                                horizontalAlignment: Text.AlignHCenter
                                elide: Text.ElideRight
                                font.pixelSize: 12
                                color: chip.modelData.selected ? section.row.onColor : root.Theme.current.onSurface
                            }
                            Canvas {
                                id: hiddenMark
                                anchors.verticalCenter: parent.verticalCenter
                                visible: chip.modelData.hidden
                                width: 14
                                height: 14
                                Accessible.name: qsTr("Hidden from scene list")
                                ToolTip.visible: hiddenArea.containsMouse
                                ToolTip.text: Accessible.name
                                onPaint: {
                                    const ctx = getContext("2d");
                                    ctx.reset();
                                    ctx.scale(width / 24, height / 24);
                                    ctx.strokeStyle = chip.modelData.selected ? section.row.onColor : root.Theme.current.onSurfaceVariant;
                                    ctx.lineWidth = 2;
                                    ctx.beginPath();
                                    ctx.moveTo(2, 12);
                                    ctx.quadraticCurveTo(12, 2, 22, 12);
                                    ctx.quadraticCurveTo(12, 22, 2, 12);
                                    ctx.moveTo(3, 3);
                                    ctx.lineTo(21, 21);
                                    ctx.stroke();
                                }
                                MouseArea {
                                    id: hiddenArea
                                    anchors.fill: parent
                                    hoverEnabled: true
                                    acceptedButtons: Qt.NoButton
                                }
                            }
                        }
                        MouseArea {
                            id: chipArea
                            anchors.fill: parent
                            hoverEnabled: true
                            onClicked: root.tagToggled(chip.modelData.uuid)
                        }
                    }
                }
            }
        }
    }
}
