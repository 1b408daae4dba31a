import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// A grid card with a large icon and up to two lines of text below it: the add-session, shared
// with me, my scenes and collection cards.
ActionCard {
    id: root

    property int codePoint: 0
    property int iconSize: 40
    property string title: ""
    property string subtitle: ""

    ColumnLayout {
        anchors.centerIn: parent
        width: parent.width - 16
        spacing: 6
        MdiIcon {
            Layout.alignment: Qt.AlignHCenter
            codePoint: root.codePoint
            size: root.iconSize
            color: root.Theme.current.primary
        }
        AppLabel {
            Layout.fillWidth: true
            visible: root.title.length > 0
            text: root.title
            color: root.Theme.current.onSurface
            font.pixelSize: 14
            font.weight: Font.DemiBold
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.Wrap
            maximumLineCount: 2
            elide: Text.ElideRight
        }
        AppLabel {
            Layout.fillWidth: true
            visible: root.subtitle.length > 0
            text: root.subtitle
            color: root.Theme.current.onSurfaceVariant
            font.pixelSize: 12
            horizontalAlignment: Text.AlignHCenter
        }
    }
}
