import QtQuick
import Zavro.Box
import Zavro.RecorderStorage

// The cloud storage panel of the box page, over the container the page's panels hold for this slot; none
// while they hold none. Unbound on purpose, with a delegate that reads only its own properties:
// the box page's containers are deleted with the page, before its side-bar panels are, and the
// bindings of an unbound file's delegate stop when the panel goes, where a bound file's would
// still read the deleted container.
Item {
    id: root

    required property BoxPagePanels panels

    Repeater {
        model: {
            const held = root.panels.storageFor(root);
            return held ? [held] : [];
        }
        delegate: Item {
            id: held
            required property RecorderStorageHost modelData
            anchors.fill: parent
            RecorderStoragePanel {
                anchors.fill: parent
                host: held.modelData
            }
        }
    }
}
