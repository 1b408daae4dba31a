pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Sharing
import Zavro.Shared

// The wait before a shared scene of a running recording begins: the scene's thumbnail dimmed
// behind the title, the remaining time and who shared it.
Item {
    id: root

    required property PublicScenePreviewController controller

    objectName: "sharing.preview.countdown"

    Image {
        objectName: "sharing.preview.countdown.thumbnail"
        anchors.fill: parent
        visible: root.controller.thumbnailUrl !== "" && status === Image.Ready
        source: root.controller.thumbnailUrl
        fillMode: Image.PreserveAspectCrop
        asynchronous: true
        cache: false
        opacity: 0.35
    }

    Column {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 560)
        spacing: 12

        AppLabel {
            width: parent.width
            visible: root.controller.title !== ""
            text: root.controller.title
            color: "white"
            font.pixelSize: 22
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        Label {
            width: parent.width
            text: qsTr("This scene starts in")
            color: "white"
            opacity: 0.85
            font.pixelSize: 16
            horizontalAlignment: Text.AlignHCenter
        }
        AppLabel {
            objectName: "sharing.preview.countdown.time"
            width: parent.width
            text: root.controller.cubit.countdownText
            color: "white"
            font.pixelSize: 64
            font.weight: Font.Bold
            horizontalAlignment: Text.AlignHCenter
        }
        Label {
            width: parent.width
            text: qsTr("Stick around — it starts automatically.")
            color: "white"
            opacity: 0.85
            font.pixelSize: 15
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
        }
        AppLabel {
            width: parent.width
            visible: root.controller.sharerName !== ""
            text: qsTr("Shared by %1").arg(root.controller.sharerName)
            color: "white"
            opacity: 0.7
            font.pixelSize: 13
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
