import QtQuick.Controls

// The page of a route whose feature is not part of the App yet: titled, otherwise empty.
Page {
    id: root
    required property string routeName
    required property string location
    objectName: "routing.placeholder_page"

    header: Label {
        objectName: "routing.placeholder_page.title"
        padding: 16
        font.pixelSize: 20
        text: root.routeName
    }

    Label {
        objectName: "routing.placeholder_page.location"
        anchors.centerIn: parent
        text: qsTr("This page is still empty: %1").arg(root.location)
    }
}
