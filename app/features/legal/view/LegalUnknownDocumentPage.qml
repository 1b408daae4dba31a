pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared

// A legal document location whose name is no document: the bar back and one line that says so.
Item {
    id: root

    required property string slug
    property AppRouterController router: null

    objectName: "legal.document.unknown"

    Rectangle {
        anchors.fill: parent
        color: root.Theme.current.background
    }
    LegalPageBar {
        anchors.left: parent.left
        anchors.right: parent.right
        router: root.router
        backKey: "legal.document.unknown.back_button"
    }
    AppLabel {
        objectName: "legal.document.unknown.text"
        anchors.centerIn: parent
        text: qsTr("Unknown document: %1").arg(root.slug)
        color: root.Theme.current.onSurfaceVariant
        font.pixelSize: 15
    }
}
