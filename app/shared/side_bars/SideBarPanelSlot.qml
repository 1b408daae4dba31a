pragma ComponentBehavior: Bound
import QtQuick

// One side bar's panel, built from its component and filling the slot; nothing while the slot
// has no component, and a new panel whenever the component changes. A Repeater of one rather
// than a Loader: Qt 6.4's Loader refuses the components of a `pragma ComponentBehavior: Bound`
// file, which a Repeater builds in the context they were declared in.
Item {
    id: root

    property Component panel: null

    Repeater {
        model: root.panel !== null ? 1 : 0
        delegate: root.panel
        onItemAdded: (index, item) => item.anchors.fill = root
    }
}
