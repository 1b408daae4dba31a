import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Box

// A large icon with a text below it, and a "Details" button when a failure is attached.
Column {
    id: root

    required property string glyph
    required property string text
    property bool withDetails: false
    property color color: "white"

    signal detailsRequested()

    spacing: 12

    BoxGlyph {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 56
        height: 56
        kind: root.glyph
        color: root.color
    }
    AppLabel {
        objectName: "box.status_message.text"
        anchors.horizontalCenter: parent.horizontalCenter
        width: Math.min(implicitWidth, 420)
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        text: root.text
        color: root.color
        font.pixelSize: 16
    }
    AppButton {
        objectName: "box.status_overlay.failure_details_button"
        anchors.horizontalCenter: parent.horizontalCenter
        variant: AppButton.Outlined
        visible: root.withDetails
        text: "Details"
        onClicked: root.detailsRequested()
    }
}
