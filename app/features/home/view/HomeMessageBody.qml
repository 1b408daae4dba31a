import QtQuick
import QtQuick.Controls
import Zavro.Shared

// One explanatory body of the home page: an icon (in a ring while busy), a title, a text and
// the body's buttons below, as a centred narrow column.
Column {
    id: root

    property int iconCode: 0
    property string title
    property string text
    /// A progress ring around the icon, keyed for tests.
    property bool busy: false
    property string busyKey
    /// The icon sits in a glowing circle.
    property bool glow: false
    default property alias actions: actionColumn.data

    spacing: 16

    Item {
        anchors.horizontalCenter: parent.horizontalCenter
        width: 96
        height: 96

        Rectangle {
            anchors.centerIn: parent
            width: 88
            height: 88
            radius: 44
            visible: root.glow
            color: Qt.alpha(root.Theme.current.primary, 0.14)
            border.color: Qt.alpha(root.Theme.current.primary, 0.35)
            border.width: 2
        }
        BusyIndicator {
            objectName: root.busyKey
            anchors.centerIn: parent
            width: 96
            height: 96
            visible: root.busy
            running: root.busy && root.visible
            // The style draws the ring in the palette's text colour (Fusion) or its dark one
            // (Basic): black on the dark theme unless set.
            palette.text: root.Theme.current.primary
            palette.dark: root.Theme.current.primary
        }
        MdiIcon {
            anchors.centerIn: parent
            codePoint: root.iconCode
            size: 44
            color: root.Theme.current.primary
        }
    }
    AppLabel {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 22
        font.weight: Font.DemiBold
        color: root.Theme.current.onSurface
        text: root.title
    }
    AppLabel {
        width: parent.width
        horizontalAlignment: Text.AlignHCenter
        wrapMode: Text.WordWrap
        font.pixelSize: 15
        lineHeight: 1.2
        color: root.Theme.current.onSurfaceVariant
        text: root.text
        visible: root.text.length > 0
    }
    Column {
        id: actionColumn
        width: parent.width
        spacing: 8
        topPadding: 8
    }
}
