pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// A player's card in the cockpit. The own team's shows the number, the name and three stat
// lines (shots, star, block); the opponent's, darker with a red-tinted border, the number and
// two lines. The number opens the analysis, the rest of the card the action picker; an empty
// card (no slot) shows nothing and does not react.
Rectangle {
    id: root

    /// The slot's player, or null for an empty card.
    required property var player
    property bool opponent: false

    readonly property bool empty: root.player === null || root.player === undefined

    signal actionsRequested(var player)
    signal analysisRequested(var player)

    objectName: root.empty ? "" : "sport_engine.handball_cockpit.player_card." + root.player.number
    implicitHeight: 92
    radius: 10
    color: root.opponent ? root.Theme.current.cockpitOpponentCard : root.Theme.current.cockpitCard
    border.width: root.opponent ? 1.5 : 1
    border.color: root.opponent ? Qt.rgba(root.Theme.current.cockpitAlert.r, root.Theme.current.cockpitAlert.g,
                                          root.Theme.current.cockpitAlert.b, 0.45)
                                : Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.08)

    component StatLine: RowLayout {
        id: stat
        property int glyph
        property color tint
        property string value
        spacing: 6
        MdiIcon {
            codePoint: stat.glyph
            size: 14
            color: stat.tint
        }
        Rectangle {
            Layout.preferredWidth: 1
            Layout.preferredHeight: 12
            color: Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.2)
        }
        AppLabel {
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignRight
            text: stat.value
            font.pixelSize: 12
            color: "white"
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: !root.empty
        onClicked: root.actionsRequested(root.player)
    }

    Item {
        anchors.fill: parent
        anchors.margins: 8
        visible: !root.empty

        AppLabel {
            id: number
            objectName: root.empty ? "" : "sport_engine.handball_cockpit.player_number." + root.player.number
            anchors.left: parent.left
            anchors.top: parent.top
            text: root.empty ? "" : root.player.number
            font.pixelSize: root.opponent ? 32 : 26
            font.bold: true
            color: "white"
            MouseArea {
                anchors.fill: parent
                anchors.margins: -4
                onClicked: root.analysisRequested(root.player)
            }
        }
        AppLabel {
            anchors.left: number.right
            anchors.leftMargin: 6
            anchors.right: parent.right
            anchors.top: parent.top
            visible: !root.opponent && text.length > 0
            text: root.empty ? "" : root.player.name
            horizontalAlignment: Text.AlignRight
            wrapMode: Text.WordWrap
            maximumLineCount: 2
            elide: Text.ElideRight
            font.pixelSize: 12
            color: Qt.rgba(root.Theme.current.cockpitOnDark.r, root.Theme.current.cockpitOnDark.g, root.Theme.current.cockpitOnDark.b, 0.85)
        }
        // Below the number on both cards, across the card's width: beside an opponent's large
        // number a narrow card (a window of 800 px) has no room for the icons and the counts.
        ColumnLayout {
            anchors.left: parent.left
            anchors.right: parent.right
            anchors.bottom: parent.bottom
            spacing: 1
            StatLine {
                Layout.fillWidth: true
                glyph: 0xF0F53
                tint: root.Theme.current.cockpitBall
                value: root.empty ? "" : root.player.stat
            }
            StatLine {
                Layout.fillWidth: true
                visible: !root.opponent
                glyph: 0xF04CE
                tint: root.Theme.current.cockpitGold
                value: root.empty ? "" : String(root.player.hapi)
            }
            StatLine {
                Layout.fillWidth: true
                glyph: 0xF073A
                tint: root.Theme.current.cockpitAlert
                value: ""
            }
        }
    }
}
