pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.SportEngine

// The cockpit's clock and score: ten seconds back, start or stop, ten seconds on; the clock,
// which counts on by itself while it runs; the score between the two balls, the side in
// possession lit; the possession toggle; the current segment.
Rectangle {
    id: root

    required property HandballCockpitModel cockpit

    objectName: "sport_engine.handball_cockpit.clock_panel"
    color: root.Theme.current.cockpitPanel
    radius: 10
    border.width: 2
    border.color: root.Theme.current.cockpitGold

    component ClockControl: AbstractButton {
        id: control
        property int glyph
        implicitWidth: 34
        implicitHeight: 28
        hoverEnabled: true
        background: Rectangle {
            radius: 8
            color: control.pressed ? Qt.rgba(root.Theme.current.cockpitShade.r, root.Theme.current.cockpitShade.g, root.Theme.current.cockpitShade.b, 0.16) : control.hovered ? Qt.rgba(root.Theme.current.cockpitShade.r, root.Theme.current.cockpitShade.g, root.Theme.current.cockpitShade.b, 0.08) : "transparent"
        }
        contentItem: MdiIcon {
            codePoint: control.glyph
            size: 22
            color: control.Theme.current.cockpitInk
        }
    }

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 16
        spacing: 2

        RowLayout {
            Layout.fillWidth: true
            ClockControl {
                objectName: "sport_engine.handball_cockpit.clock_minus"
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                glyph: 0xF0374
                onClicked: root.cockpit.adjustClock(-10)
            }
            ClockControl {
                objectName: "sport_engine.handball_cockpit.clock_toggle"
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                glyph: root.cockpit.running ? 0xF03E4 : 0xF040A
                onClicked: root.cockpit.toggleClock()
            }
            ClockControl {
                objectName: "sport_engine.handball_cockpit.clock_plus"
                Layout.alignment: Qt.AlignHCenter
                Layout.fillWidth: true
                glyph: 0xF0415
                onClicked: root.cockpit.adjustClock(10)
            }
        }
        AppLabel {
            objectName: "sport_engine.handball_cockpit.clock"
            Layout.alignment: Qt.AlignHCenter
            text: root.cockpit.clockText
            font.pixelSize: 30
            font.bold: true
            color: root.Theme.current.cockpitInk
        }
        RowLayout {
            Layout.alignment: Qt.AlignHCenter
            spacing: 10
            HandballBall {
                lit: !root.cockpit.awayHasPossession
            }
            AppLabel {
                objectName: "sport_engine.handball_cockpit.score"
                text: root.cockpit.homeScore + ":" + root.cockpit.awayScore
                font.pixelSize: 22
                font.bold: true
                color: root.Theme.current.cockpitInk
            }
            HandballBall {
                lit: root.cockpit.awayHasPossession
            }
        }
        AbstractButton {
            objectName: "sport_engine.handball_cockpit.possession_toggle"
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 2
            implicitWidth: 44
            implicitHeight: 16
            Accessible.name: qsTr("Switch possession")
            background: Rectangle {
                radius: 8
                color: root.Theme.current.cockpitInk
                Rectangle {
                    width: 10
                    height: 10
                    radius: 5
                    y: 3
                    x: root.cockpit.awayHasPossession ? parent.width - width - 3 : 3
                    color: root.Theme.current.cockpitBall
                    Behavior on x {
                        NumberAnimation { duration: 160 }
                    }
                }
            }
            onClicked: root.cockpit.togglePossession()
        }
        AppLabel {
            Layout.alignment: Qt.AlignHCenter
            visible: text.length > 0
            text: root.cockpit.segmentLabel
            font.pixelSize: 11
            color: root.Theme.current.cockpitInk
        }
    }
}
