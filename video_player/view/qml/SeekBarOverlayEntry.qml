import QtQuick
import Zavro.VideoPlayer

pragma ComponentBehavior: Bound

// One item of the overlay layer: a marker's band with its two handles, or an event icon that
// grows while the playhead passes it.
Item {
    id: root

    required property SeekBarOverlayModel overlay
    required property real layerWidth
    required property real layerHeight
    required property int index
    required property string kind
    required property string itemId
    required property bool shown
    required property real startFraction
    required property real endFraction
    required property real fraction
    required property real iconScale
    required property color colour
    required property string glyph
    required property var colours

    readonly property real xs: root.startFraction * root.layerWidth
    readonly property real xe: root.endFraction * root.layerWidth
    readonly property real bandTop: root.layerHeight - 80

    anchors.fill: parent
    visible: root.shown

    // The marker: the band lets pointers through to the track; the handles take them.
    Rectangle {
        visible: root.kind === "marker"
        x: root.xs
        y: root.bandTop
        width: Math.max(0, Math.min(root.xe - root.xs, root.layerWidth))
        height: 40
        color: Qt.rgba(root.colour.r, root.colour.g, root.colour.b, 0.3)
    }
    Repeater {
        model: root.kind === "marker" ? 2 : 0
        delegate: Item {
            id: handle

            required property int index
            readonly property bool isStart: handle.index === 0

            objectName: handle.isStart ? VideoPlayerKeys.markerStartHandle
                                       : VideoPlayerKeys.markerEndHandle
            x: (handle.isStart ? root.xs : root.xe) - 15
            y: root.bandTop
            width: 30
            height: 40

            Rectangle {
                anchors.centerIn: parent
                width: 3
                height: 40
                color: root.colour
            }
            ColorBandIcon {
                anchors.centerIn: parent
                width: 16
                height: 16
                source: handle.isStart ? "qrc:/Zavro/VideoPlayer/view/qml/icons/first_page.svg"
                                       : "qrc:/Zavro/VideoPlayer/view/qml/icons/last_page.svg"
                colors: [root.colour]
            }
            MouseArea {
                id: drag

                property real lastX: 0

                anchors.fill: parent
                preventStealing: true
                cursorShape: Qt.SizeHorCursor
                onPressed: mouse => drag.lastX = drag.mapToItem(root, mouse.x, 0).x
                onPositionChanged: mouse => {
                    const x = drag.mapToItem(root, mouse.x, 0).x
                    if (handle.isStart)
                        root.overlay.dragStart(root.index, x - drag.lastX, root.layerWidth)
                    else
                        root.overlay.dragEnd(root.index, x - drag.lastX, root.layerWidth)
                    drag.lastX = x
                }
                onReleased: {
                    if (handle.isStart)
                        root.overlay.releaseStart(root.index)
                    else
                        root.overlay.releaseEnd(root.index)
                }
            }
        }
    }

    // The icon: centred on its time, its bottom 70 above the layer's bottom, growing upwards.
    ColorBandIcon {
        id: icon
        visible: root.kind === "icon"
        width: 25
        height: 25
        x: root.fraction * root.layerWidth - icon.width / 2
        y: root.layerHeight - 70 - icon.height + icon.slide
        source: root.glyph
        colors: root.colours
        scale: root.iconScale
        transformOrigin: Item.Bottom

        property real slide: 8

        opacity: 0
        Component.onCompleted: appear.start()
        ParallelAnimation {
            id: appear
            NumberAnimation { target: icon; property: "opacity"; to: 1; duration: 150 }
            NumberAnimation { target: icon; property: "slide"; to: 0; duration: 150; easing.type: Easing.OutCubic }
        }
        MouseArea {
            anchors.fill: parent
            cursorShape: Qt.PointingHandCursor
            onClicked: root.overlay.tapIcon(root.index)
        }
    }
}
