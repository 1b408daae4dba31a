import QtQuick
import Zavro.VideoPlayer
import QtQuick.Controls

pragma ComponentBehavior: Bound

// The playback speed, and on a press the menu of speeds just above the button. The controls stay
// shown while the menu is open.
Item {
    id: root

    required property PlayerControlModel model

    objectName: VideoPlayerKeys.speedButton
    implicitWidth: 70
    implicitHeight: 40

    Rectangle {
        anchors.centerIn: parent
        width: 64
        height: 34
        radius: 17
        color: "white"
        opacity: area.pressed ? 0.24 : (area.containsMouse ? 0.12 : 0)
    }
    Text {
        anchors.centerIn: parent
        text: root.model.speedLabel
        color: "white"
        font.pixelSize: 20
    }
    MouseArea {
        id: area
        anchors.fill: parent
        hoverEnabled: true
        cursorShape: Qt.PointingHandCursor
        onClicked: root.model.openSpeedMenu()
    }
    ToolTip.visible: area.containsMouse && !menu.visible
    ToolTip.delay: 600
    ToolTip.text: qsTr("Playback speed")

    // A Popup whose visibility is bound loses the binding once it closes itself: follow the model.
    Connections {
        target: root.model
        function onPlayerChanged() {
            if (root.model.speedMenuOpen && !menu.opened)
                menu.open()
            else if (!root.model.speedMenuOpen && menu.opened)
                menu.close()
        }
    }

    Popup {
        id: menu
        x: -25
        y: -470
        width: 120
        height: 465
        padding: 10
        modal: false
        // Kept inside the window when the button sits at its edge.
        margins: 8
        closePolicy: Popup.CloseOnPressOutside | Popup.CloseOnEscape
        onClosed: root.model.dismissSpeedMenu()
        background: Rectangle {
            radius: 10
            color: Qt.rgba(0.08, 0.08, 0.08, 0.86)
            border.color: Qt.rgba(1, 1, 1, 0.12)
        }
        contentItem: Column {
            spacing: 5
            Repeater {
                model: root.model.speedMenu
                delegate: Rectangle {
                    id: item
                    required property double speed
                    required property string label
                    required property string key
                    required property bool current
                    objectName: item.key
                    width: 100
                    height: 40
                    radius: 8
                    color: item.current ? Qt.rgba(1, 1, 1, 0.24)
                                                  : (itemArea.containsMouse ? Qt.rgba(1, 1, 1, 0.1)
                                                                            : "transparent")
                    border.color: Qt.rgba(1, 1, 1, item.current ? 0.9 : 0.5)
                    border.width: item.current ? 3 : 1
                    Text {
                        anchors.centerIn: parent
                        text: item.label
                        color: "white"
                        font.pixelSize: 16
                    }
                    MouseArea {
                        id: itemArea
                        anchors.fill: parent
                        hoverEnabled: true
                        cursorShape: Qt.PointingHandCursor
                        onClicked: root.model.chooseSpeed(item.speed)
                    }
                }
            }
        }
    }
}
