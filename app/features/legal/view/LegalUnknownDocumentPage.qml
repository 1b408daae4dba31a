pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro

// A legal document location whose name is no document: the bar back and one line that says so.
Item {
    id: root

    required property string slug
    required property AppTheme theme
    property AppRouterController router: null

    objectName: "legal.document.unknown"

    Rectangle {
        anchors.fill: parent
        color: root.theme.background
    }
    LegalPageBar {
        anchors.left: parent.left
        anchors.right: parent.right
        theme: root.theme
        router: root.router
        backKey: "legal.document.unknown.back_button"
    }
    Label {
        objectName: "legal.document.unknown.text"
        anchors.centerIn: parent
        text: qsTr("Unknown document: %1").arg(root.slug)
        color: root.theme.onSurfaceVariant
        font.pixelSize: 15
    }
}
