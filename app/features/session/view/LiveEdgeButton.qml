import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// The "LIVE" button of a session that is being recorded: red and inert at the live edge, white
// and pressable behind it, where a press returns to the edge. Nothing without a live edge.
Item {
    id: root

    required property LiveEdgeCubit cubit
    // Handed in by the seek bar; the button does not need it.
    property var model

    readonly property bool atEdge: root.cubit !== null && root.cubit.atEdge
    readonly property color tint: root.atEdge ? root.Theme.current.liveMarker : "white"

    objectName: "session.player.live_edge_button"
    visible: root.cubit !== null && root.cubit.hasEdgeTarget
    implicitWidth: visible ? row.implicitWidth + 16 : 0
    implicitHeight: 32
    Accessible.role: Accessible.Button
    Accessible.name: qsTr("Jump to live edge")

    Rectangle {
        anchors.fill: parent
        radius: 6
        color: "white"
        opacity: area.pressed ? 0.24 : (area.containsMouse && !root.atEdge ? 0.12 : 0)
    }
    Row {
        id: row
        anchors.centerIn: parent
        spacing: 6
        Rectangle {
            anchors.verticalCenter: parent.verticalCenter
            width: 10
            height: 10
            radius: 5
            color: root.tint
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            text: "LIVE"
            color: root.tint
            font.bold: true
            font.pixelSize: 13
        }
    }
    MouseArea {
        id: area
        anchors.fill: parent
        enabled: !root.atEdge
        hoverEnabled: true
        cursorShape: root.atEdge ? Qt.ArrowCursor : Qt.PointingHandCursor
        onClicked: root.cubit.requestLiveEdge()
    }
}
