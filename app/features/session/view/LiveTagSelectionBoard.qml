pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// The tag area of live tagging: one tinted section per category, its header selecting or clearing
// the category, its tags as large buttons in a grid that fills the section. The sections share
// the height by their number of tags while each gets at least 84 px, and scroll otherwise. In
// quick mode a tap makes a one-tag scene and the button lights up briefly.
Item {
    id: root

    required property LiveTaggingPageController controller

    objectName: "session.live_tagging.board"

    readonly property var layout: root.controller.boardLayout(root.height)

    /// `c` (a colour or its text) at opacity `a`.
    function tint(c, a) {
        const q = Qt.darker(c, 1.0);
        return Qt.rgba(q.r, q.g, q.b, a);
    }

    Label {
        anchors.centerIn: parent
        visible: root.controller.sections.count === 0
        text: "Keine Tags verfügbar"
        color: root.Theme.current.onSurfaceVariant
    }

    Flickable {
        id: flick
        anchors.fill: parent
        clip: true
        interactive: root.layout.scrolls
        contentWidth: width
        contentHeight: column.height
        boundsBehavior: Flickable.StopAtBounds
        ScrollBar.vertical: ScrollBar {
            policy: root.layout.scrolls ? ScrollBar.AsNeeded : ScrollBar.AlwaysOff
        }

        Column {
            id: column
            width: flick.width
            spacing: 8

            Repeater {
                model: root.controller.sections

                // A row of the sections model: the same delegate while its category stays.
                delegate: Rectangle {
                    id: section
                    required property var row
                    required property int index

                    width: column.width
                    height: root.layout.heights[section.index] || 84
                    radius: 10
                    color: root.tint(section.row.color, root.Theme.current.dark ? 0.16 : 0.12)
                    border.color: root.tint(section.row.color, 0.35)

                    // The header: a bar in the category colour, the name, and while not locked
                    // the counter and the selection icon.
                    Rectangle {
                        id: header
                        objectName: "session.live_tagging.category_header." + section.row.uuid
                        width: parent.width
                        height: 36
                        radius: 10
                        color: root.tint(section.row.color, headerArea.containsMouse && !section.row.locked ? 0.3 : 0.2)

                        Rectangle {
                            id: bar
                            x: 10
                            anchors.verticalCenter: parent.verticalCenter
                            width: 4
                            height: 18
                            radius: 2
                            color: section.row.color
                        }
                        AppLabel {
                            anchors.left: bar.right
                            anchors.leftMargin: 8
                            anchors.right: counter.visible ? counter.left : icon.left
                            anchors.rightMargin: 8
                            anchors.verticalCenter: parent.verticalCenter
                            text: section.row.name
                            elide: Text.ElideRight
                            font.bold: true
                            font.pixelSize: 14
                            color: root.Theme.current.onSurface
                        }
                        AppLabel {
                            id: counter
                            objectName: "session.live_tagging.category_counter." + section.row.uuid
                            anchors.right: icon.left
                            anchors.rightMargin: 6
                            anchors.verticalCenter: parent.verticalCenter
                            visible: !section.row.locked && section.row.selectedCount > 0
                            text: section.row.selectedCount + "/" + section.row.count
                            font.pixelSize: 13
                            color: root.Theme.current.onSurfaceVariant
                        }
                        LiveTaggingGlyph {
                            id: icon
                            anchors.right: parent.right
                            anchors.rightMargin: 10
                            anchors.verticalCenter: parent.verticalCenter
                            width: 20
                            height: 20
                            visible: !section.row.locked
                            kind: section.row.selectedCount === 0 ? "check_none"
                                : (section.row.selectedCount === section.row.count ? "check_all" : "check_some")
                            color: section.row.color
                            Behavior on opacity { NumberAnimation { duration: 140 } }
                        }
                        MouseArea {
                            id: headerArea
                            anchors.fill: parent
                            hoverEnabled: true
                            enabled: !section.row.locked
                            onClicked: root.controller.tapCategory(section.row.uuid)
                        }
                    }

                    Item {
                        id: grid
                        anchors.top: header.bottom
                        anchors.left: parent.left
                        anchors.right: parent.right
                        anchors.bottom: parent.bottom
                        anchors.margins: 6

                        readonly property int count: section.row.tags.length
                        readonly property var shape: root.controller.gridShape(width, height, count)
                        readonly property int columns: Math.max(1, shape.columns)
                        readonly property int rows: Math.max(1, shape.rows)
                        readonly property real cellWidth: (width - (columns - 1) * 6) / columns
                        readonly property real cellHeight: (height - (rows - 1) * 6) / rows

                        Repeater {
                            model: section.row.tags

                            delegate: LiveTagButton {
                                required property var modelData
                                required property int index

                                x: (index % grid.columns) * (grid.cellWidth + 6)
                                y: Math.floor(index / grid.columns) * (grid.cellHeight + 6)
                                width: grid.cellWidth
                                height: grid.cellHeight
                                controller: root.controller
                                tagUuid: modelData.uuid
                                name: modelData.name
                                selected: modelData.selected
                                categoryColor: section.row.color
                                highlightedText: section.row.onColor
                            }
                        }
                    }
                }
            }
        }
    }
}
