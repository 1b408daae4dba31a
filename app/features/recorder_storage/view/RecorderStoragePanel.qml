pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.RecorderStorage

// The box page's storage panel: the card of the connected box, pulled down to refresh.
Item {
    id: root

    /// Built by the box page for this panel, over the App's box state.
    required property RecorderStorageHost host

    objectName: "recorder_storage.panel"

    Label {
        anchors.centerIn: parent
        visible: root.host.cubit === null
        text: qsTr("Not connected")
        color: root.Theme.current.onSurfaceVariant
        font.pixelSize: 12
    }

    Flickable {
        id: flick
        objectName: "recorder_storage.scroll"
        anchors.fill: parent
        visible: root.host.cubit !== null
        contentHeight: cardHolder.height + 24
        boundsBehavior: Flickable.DragOverBounds
        clip: true
        onDragEnded: if (contentY < -60 && root.host.cubit) root.host.cubit.reload()

        Column {
            id: cardHolder
            x: 12
            y: 12
            width: flick.width - 24
            Repeater {
                model: root.host.cubit !== null ? 1 : 0
                RecorderStorageCard {
                    width: cardHolder.width
                    cubit: root.host.cubit
                }
            }
        }
    }
}
