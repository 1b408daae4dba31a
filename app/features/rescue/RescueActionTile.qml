import QtQuick
import QtQuick.Layouts
import Zavro

// One clean-up action: icon, title, explanation and an arrow; the whole tile is the tap target.
Rectangle {
    id: root
    required property SplashRescueCubit cubit
    required property int kind
    readonly property var texts: root.cubit.actions[root.kind]
    readonly property bool destructive: root.texts.destructive
    implicitHeight: row.implicitHeight + 24
    radius: 12
    color: root.destructive ? "#4a1c1c" : "#1f2328"
    border.color: root.destructive ? "#b3261e" : "#2e333a"

    RowLayout {
        id: row
        anchors.fill: parent
        anchors.margins: 12
        spacing: 12
        Text {
            text: root.kind === 0 ? "\u25B6" : (root.kind === 1 ? "\u2716" : "\u21BA")
            color: root.destructive ? "#ff6b6b" : "#d0d4da"
            font.pixelSize: 22
        }
        ColumnLayout {
            Layout.fillWidth: true
            spacing: 2
            Text {
                Layout.fillWidth: true
                text: root.texts.title
                color: root.destructive ? "#ffb4ab" : "#f2f2f2"
                font.bold: true
                wrapMode: Text.WordWrap
            }
            Text {
                Layout.fillWidth: true
                text: root.texts.explanation
                color: "#9aa0a6"
                font.pixelSize: 12
                wrapMode: Text.WordWrap
            }
        }
        Text {
            text: "\u203A"
            color: "#9aa0a6"
            font.pixelSize: 22
        }
    }

    MouseArea {
        anchors.fill: parent
        onClicked: root.cubit.requestAction(root.kind)
    }
}
