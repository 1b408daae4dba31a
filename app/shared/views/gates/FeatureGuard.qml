import QtQuick
import Zavro.Shared

// Shows its child while the gate's feature is available, else its fallback (nothing without
// one).
Item {
    id: root

    required property FeatureGate gate
    required property Component child
    property Component fallback: null

    implicitWidth: loader.implicitWidth
    implicitHeight: loader.implicitHeight

    Loader {
        id: loader
        objectName: "shared.feature_guard.content"
        anchors.fill: parent
        sourceComponent: root.gate.available ? root.child : root.fallback
    }
}
