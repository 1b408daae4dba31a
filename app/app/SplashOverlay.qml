import QtQuick

// The plain panel over the App while it gets ready. Absorbs all input while shown; fades out
// when hidden and reports the end of the fade.
Rectangle {
    id: root
    property bool shown: true
    signal fadedOut

    objectName: "app.splash.overlay"
    opacity: root.shown ? 1 : 0
    onOpacityChanged: if (!root.shown && root.opacity === 0) root.fadedOut()

    Behavior on opacity {
        NumberAnimation {
            duration: 350
            easing.type: Easing.OutCubic
        }
    }

    MouseArea {
        anchors.fill: parent
        enabled: root.shown
        hoverEnabled: true
        acceptedButtons: Qt.AllButtons
        onWheel: wheel => wheel.accepted = true
    }
}
