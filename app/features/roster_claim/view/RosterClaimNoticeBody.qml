pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// One centred message of the claim flow: an icon, a headline, a line and one button.
Item {
    id: root

    required property int codePoint
    required property color accent
    required property string headline
    required property string message
    required property string buttonKey
    required property string buttonText
    signal activated()

    ColumnLayout {
        anchors.centerIn: parent
        width: Math.min(parent.width - 48, 460)
        spacing: 14

        Rectangle {
            Layout.alignment: Qt.AlignHCenter
            width: 88
            height: 88
            radius: 28
            color: Qt.rgba(root.accent.r, root.accent.g, root.accent.b, 0.14)
            MdiIcon {
                anchors.centerIn: parent
                codePoint: root.codePoint
                size: 48
                color: root.accent
            }
        }
        AppLabel {
            objectName: "roster_claim.headline"
            Layout.fillWidth: true
            Layout.topMargin: 6
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            text: root.headline
            color: root.Theme.current.onSurface
            font.pixelSize: 22
            font.weight: Font.DemiBold
        }
        AppLabel {
            objectName: "roster_claim.message"
            Layout.fillWidth: true
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            visible: text.length > 0
            text: root.message
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 15
            lineHeight: 1.2
        }
        AppButton {
            objectName: root.buttonKey
            Layout.alignment: Qt.AlignHCenter
            Layout.topMargin: 10
            Layout.minimumWidth: 200
            text: root.buttonText
            onClicked: root.activated()
        }
    }
}
