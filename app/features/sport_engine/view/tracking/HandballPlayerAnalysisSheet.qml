pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.SportEngine

// A player's analysis: number and name, the goal with its target zones and the court, goals,
// missed shots and other errors, four efficiency measures and four tabs. Only the goal and
// missed-shot totals carry data yet; the rest shows dashes or that there is not enough data.
// The values are those of the moment it opened.
Popup {
    id: root

    property string number: ""
    property string name: ""
    property int goals: 0
    property int shots: 0
    property int selectedTab: 0

    readonly property int missed: Math.max(0, root.shots - root.goals)

    parent: Overlay.overlay
    readonly property Item window: root.parent

    modal: true
    focus: true
    closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
    x: root.window ? Math.round((root.window.width - width) / 2) : 0
    y: root.window ? root.window.height - height : 0
    width: root.window ? Math.min(root.window.width, 980) : 980
    height: root.window ? root.window.height * 0.92 : 600
    padding: 0

    onAboutToShow: root.selectedTab = 0

    Overlay.modal: Rectangle {
        color: Qt.rgba(root.Theme.current.cockpitShade.r, root.Theme.current.cockpitShade.g, root.Theme.current.cockpitShade.b, 0.55)
    }
    background: Item {}

    component Panel: Rectangle {
        radius: 10
        color: Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.05)
        border.color: Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.1)
    }
    component Figure: RowLayout {
        id: figure
        property string label
        property string value
        AppLabel {
            Layout.fillWidth: true
            text: figure.label
            font.pixelSize: 12
            color: Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.7)
        }
        AppLabel {
            text: figure.value
            font.pixelSize: 13
            font.bold: true
            color: "white"
        }
    }
    component FigureColumn: ColumnLayout {
        id: column
        property string title
        default property alias figures: rowsHolder.data
        spacing: 6
        AppLabel {
            text: column.title
            font.pixelSize: 13
            font.bold: true
            color: "white"
        }
        ColumnLayout {
            id: rowsHolder
            Layout.fillWidth: true
            spacing: 4
        }
    }
    // A drawing on a white card that hugs it, centred in its place.
    component Diagram: Item {
        id: diagram
        property string kind
        property real aspect: 1
        readonly property real drawingWidth: Math.max(0, Math.min(width - 16, (height - 16) * aspect))
        Rectangle {
            anchors.centerIn: parent
            width: diagram.drawingWidth + 16
            height: diagram.drawingWidth / diagram.aspect + 16
            radius: 8
            color: "white"
            HandballDiagramItem {
                anchors.centerIn: parent
                kind: diagram.kind
                strokeColor: diagram.Theme.current.cockpitInk
                width: diagram.drawingWidth
                height: diagram.drawingWidth / diagram.aspect
            }
        }
    }

    contentItem: Rectangle {
        objectName: "sport_engine.handball_cockpit.analysis"
        color: root.Theme.current.cockpitBackground
        radius: 16
        // Square at the window's bottom edge.
        Rectangle {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            height: 16
            color: root.Theme.current.cockpitBackground
        }
        Rectangle {
            anchors.top: parent.top
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.leftMargin: 12
            anchors.rightMargin: 12
            height: 2
            color: root.Theme.current.cockpitGold
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.margins: 16
            spacing: 12

            Rectangle {
                Layout.alignment: Qt.AlignHCenter
                Layout.preferredWidth: 36
                Layout.preferredHeight: 4
                radius: 2
                color: Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.3)
            }
            RowLayout {
                Layout.fillWidth: true
                AppLabel {
                    objectName: "sport_engine.handball_cockpit.analysis.title"
                    Layout.fillWidth: true
                    text: root.number + " " + root.name
                    elide: Text.ElideRight
                    font.pixelSize: 24
                    font.bold: true
                    color: "white"
                }
                RoundButton {
                    objectName: "sport_engine.handball_cockpit.analysis.close"
                    flat: true
                    Accessible.name: qsTr("Close")
                    contentItem: MdiIcon {
                        codePoint: 0xF0156
                        size: 22
                        color: "white"
                    }
                    onClicked: root.close()
                }
            }

            RowLayout {
                Layout.fillWidth: true
                Layout.fillHeight: true
                spacing: 10
                ColumnLayout {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 5
                    spacing: 8
                    RowLayout {
                        Layout.fillWidth: true
                        Layout.fillHeight: true
                        spacing: 8
                        Diagram {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            kind: "goal"
                            aspect: 1.25
                        }
                        Diagram {
                            Layout.fillWidth: true
                            Layout.fillHeight: true
                            kind: "court"
                            aspect: 1.35
                        }
                    }
                    Panel {
                        Layout.fillWidth: true
                        Layout.preferredHeight: breakdown.implicitHeight + 24
                        RowLayout {
                            id: breakdown
                            anchors.fill: parent
                            anchors.margins: 12
                            spacing: 18
                            FigureColumn {
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop
                                title: qsTr("Goals")
                                Figure {
                                    objectName: "sport_engine.handball_cockpit.analysis.goals_total"
                                    Layout.fillWidth: true
                                    label: qsTr("Total")
                                    value: String(root.goals)
                                }
                                Figure {
                                    Layout.fillWidth: true
                                    label: qsTr("7 metre")
                                    value: "–"
                                }
                                Figure {
                                    Layout.fillWidth: true
                                    label: qsTr("1st wave")
                                    value: "–"
                                }
                            }
                            FigureColumn {
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop
                                title: qsTr("Missed shots")
                                Figure {
                                    objectName: "sport_engine.handball_cockpit.analysis.missed_total"
                                    Layout.fillWidth: true
                                    label: qsTr("Total")
                                    value: String(root.missed)
                                }
                                Figure {
                                    Layout.fillWidth: true
                                    label: qsTr("7 metre")
                                    value: "–"
                                }
                                Figure {
                                    Layout.fillWidth: true
                                    label: qsTr("1st wave")
                                    value: "–"
                                }
                            }
                            FigureColumn {
                                Layout.fillWidth: true
                                Layout.alignment: Qt.AlignTop
                                title: qsTr("Other")
                                Figure {
                                    Layout.fillWidth: true
                                    label: qsTr("Tech. error")
                                    value: "–"
                                }
                                Figure {
                                    Layout.fillWidth: true
                                    label: qsTr("Bad passes")
                                    value: "–"
                                }
                            }
                        }
                    }
                }
                Panel {
                    Layout.fillWidth: true
                    Layout.fillHeight: true
                    Layout.preferredWidth: 4
                    ColumnLayout {
                        anchors.fill: parent
                        anchors.margins: 12
                        spacing: 8
                        Label {
                            text: qsTr("Match data")
                            font.pixelSize: 15
                            font.bold: true
                            color: "white"
                        }
                        // A count, not the texts: a new language retitles the measures and
                        // keeps them, where new texts would make new items under a layout
                        // that is not laid out while the sheet is closed.
                        Repeater {
                            model: 4
                            delegate: ColumnLayout {
                                id: measure
                                required property int index
                                Layout.fillWidth: true
                                spacing: 4
                                AppLabel {
                                    text: [qsTr("Attack efficiency"), qsTr("Shot efficiency"),
                                           qsTr("Defence efficiency"),
                                           qsTr("Action efficiency")][measure.index]
                                    font.pixelSize: 12
                                    color: Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.8)
                                }
                                Rectangle {
                                    Layout.fillWidth: true
                                    Layout.preferredHeight: 30
                                    radius: 6
                                    color: Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.06)
                                    Label {
                                        anchors.centerIn: parent
                                        text: qsTr("Not enough data")
                                        font.pixelSize: 12
                                        color: Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.55)
                                    }
                                }
                            }
                        }
                        Item {
                            Layout.fillHeight: true
                        }
                    }
                }
            }

            RowLayout {
                Layout.fillWidth: true
                spacing: 8
                Repeater {
                    model: 4
                    delegate: AbstractButton {
                        id: tab
                        required property int index
                        objectName: "sport_engine.handball_cockpit.analysis.tab." + index
                        Layout.fillWidth: true
                        Layout.preferredWidth: 1
                        Layout.preferredHeight: 34
                        readonly property bool selected: root.selectedTab === tab.index
                        background: Rectangle {
                            radius: 8
                            color: tab.selected ? root.Theme.current.cockpitBall : Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.08)
                        }
                        contentItem: AppLabel {
                            text: [qsTr("Goal"), qsTr("Missed shot"), qsTr("Foul"),
                                   qsTr("Tech. error")][tab.index]
                            horizontalAlignment: Text.AlignHCenter
                            verticalAlignment: Text.AlignVCenter
                            font.pixelSize: 13
                            font.bold: tab.selected
                            color: tab.selected ? "black" : Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.85)
                        }
                        onClicked: root.selectedTab = tab.index
                    }
                }
            }
        }
    }
}
