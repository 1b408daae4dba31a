import QtQuick
import Zavro.VideoPlayer

pragma ComponentBehavior: Bound

// The host's markers and event icons over the seek track, in list order (later ones on top).
// Its track band is the strip 40 high whose bottom is 40 above the layer's bottom.
Item {
    id: root

    required property SeekBarOverlayModel overlay

    // Which icons overlap depends on the width they share.
    // Qt 6.4's linter does not see that a list model is a QObject.
    Binding {
        when: root.overlay !== null
        target: root.overlay // qmllint disable type
        property: "layerWidth"
        value: root.width
    }

    Repeater {
        model: root.overlay
        delegate: SeekBarOverlayEntry {
            overlay: root.overlay
            layerWidth: root.width
            layerHeight: root.height
        }
    }
}
