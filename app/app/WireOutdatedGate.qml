import QtQuick
import QtQuick.Controls
import Zavro

// Blocks its content behind a card while this client's sync protocol is outdated; the update
// flow is the only way on.
Item {
    id: root
    required property WireOutdatedGateState gate
    required property color accent
    required property color scrim
    default property alias content: holder.data

    Item {
        id: holder
        anchors.fill: parent
    }

    Rectangle {
        objectName: "shared.wire_outdated.barrier"
        anchors.fill: parent
        visible: root.gate.wireOutdated
        color: root.scrim

        // Nothing reaches the App while the card is shown.
        MouseArea {
            anchors.fill: parent
            hoverEnabled: true
            acceptedButtons: Qt.AllButtons
            onWheel: wheel => wheel.accepted = true
        }

        Pane {
            objectName: "shared.wire_outdated.card"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 420)
            padding: 24

            Column {
                width: parent.width
                spacing: 16

                Label {
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    text: "⟳"
                    font.pixelSize: 40
                    color: root.accent
                }
                Label {
                    objectName: "shared.wire_outdated.title"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    font.pixelSize: 20
                    text: qsTr("App update required")
                }
                Label {
                    objectName: "shared.wire_outdated.message"
                    width: parent.width
                    horizontalAlignment: Text.AlignHCenter
                    wrapMode: Text.WordWrap
                    text: qsTr("This version of Zavro can no longer talk to the server. Please update the app so your data keeps syncing.")
                }
                Button {
                    objectName: "shared.wire_outdated.update_button"
                    anchors.horizontalCenter: parent.horizontalCenter
                    highlighted: true
                    icon.name: "external-link"
                    text: qsTr("Update now")
                    onClicked: root.gate.openUpdateFlow()
                }
            }
        }
    }
}
