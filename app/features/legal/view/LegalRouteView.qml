pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro

// The body of the legal routes: the list, or the document the location names (a page that
// says so for a name that is no document). Its own file, shown by AppRoot through a Repeater
// of one.
Item {
    id: root

    required property string routeName
    required property string location
    required property AppTheme theme
    required property AppRouterController router

    readonly property bool showsDocument: root.routeName === "LegalDocumentRoute"

    Repeater {
        model: root.showsDocument ? 0 : 1
        LegalDocumentsPage {
            width: root.width
            height: root.height
            theme: root.theme
            router: root.router
        }
    }

    LegalDocumentPageHost {
        id: host
        location: root.showsDocument ? root.location : ""
    }
    Repeater {
        model: root.showsDocument && host.cubit !== null ? 1 : 0
        LegalDocumentPage {
            width: root.width
            height: root.height
            cubit: host.cubit
            theme: root.theme
            router: root.router
        }
    }
    Item {
        objectName: "legal.document.unknown"
        anchors.fill: parent
        visible: root.showsDocument && !host.known && host.slug.length > 0

        Rectangle {
            anchors.fill: parent
            color: root.theme.background
        }
        LegalPageBar {
            id: emptyBar
            anchors.left: parent.left
            anchors.right: parent.right
            theme: root.theme
            router: root.router
            backKey: "legal.document.unknown.back_button"
        }
        Label {
            objectName: "legal.document.unknown.text"
            anchors.centerIn: parent
            text: qsTr("Unknown document: %1").arg(host.slug)
            color: root.theme.onSurfaceVariant
            font.pixelSize: 15
        }
    }
}
