import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// A failure's text, centred in an error-coloured box; hidden while there is none.
Rectangle {
    id: root

    property string text: ""

    visible: root.text.length > 0
    radius: 10
    color: root.Theme.current.errorContainer
    implicitHeight: label.implicitHeight + 20
    Layout.fillWidth: true

    AppLabel {
        id: label
        anchors.fill: parent
        anchors.margins: 10
        text: root.text
        wrapMode: Text.WordWrap
        horizontalAlignment: Text.AlignHCenter
        verticalAlignment: Text.AlignVCenter
        color: root.Theme.current.onErrorContainer
    }
}
