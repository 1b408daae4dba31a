import QtQuick

// The App's root item inside the host's main window.
Item {
    id: root
    objectName: "app.root"

    Text {
        objectName: "app.root.title"
        anchors.centerIn: parent
        text: "Zavro"
        font.pixelSize: 32
    }
}
