import QtQuick
import Zavro.VideoPlayer

pragma ComponentBehavior: Bound

// One item of the overlay layer: a marker's band with its two handles, or an event icon that
// grows while the playhead passes it. Icons that would overlap are one icon with their count; a
// pointer over it shows the time and name of the event nearest to it, and a click selects that
// one.
Item {
    id: root

    required property SeekBarOverlayModel overlay
    required property real layerWidth
    required property real layerHeight
    required property int index
    required property int kind
    required property string itemId
    required property bool shown
    required property real startFraction
    required property real endFraction
    required property real fraction
    required property real iconScale
    required property color colour
    required property string glyph
    required property var colours
    required property int count

    readonly property real xs: root.startFraction * root.layerWidth
    readonly property real xe: root.endFraction * root.layerWidth
    readonly property real bandTop: root.layerHeight - 80

    // The share of the video at `x` on the icon.
    function fractionAt(x: real): real {
        return icon.mapToItem(root, x, 0).x / Math.max(1, root.layerWidth)
    }

    anchors.fill: parent
    visible: root.shown
    // The hovered icon's bubble lies over its neighbours.
    z: pointer.hovered ? 1 : 0

    // The marker: the band lets pointers through to the track; the handles take them.
    Rectangle {
        visible: root.kind === SeekBarOverlayModel.MarkerEntry
        x: root.xs
        y: root.bandTop
        width: Math.max(0, Math.min(root.xe - root.xs, root.layerWidth))
        height: 40
        color: Qt.rgba(root.colour.r, root.colour.g, root.colour.b, 0.3)
    }
    Repeater {
        model: root.kind === SeekBarOverlayModel.MarkerEntry ? 2 : 0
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
        visible: root.kind === SeekBarOverlayModel.IconEntry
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
        // The number of events drawn as this one icon.
        Rectangle {
            visible: root.count > 1
            x: icon.width - 8
            y: -6
            width: Math.max(16, badge.implicitWidth + 6)
            height: 16
            radius: 8
            color: "#e0202020"
            border.color: "white"
            border.width: 1
            Text {
                id: badge
                anchors.centerIn: parent
                text: root.count > 99 ? "99+" : String(root.count)
                color: "white"
                font.pixelSize: 10
                font.weight: Font.DemiBold
            }
        }
        // A hover handler, not a hover-enabled area: the areas over the picture that show the
        // controls on a move take the hover of items below them, a handler's still arrives.
        HoverHandler {
            id: pointer

            property var under: ({})

            cursorShape: Qt.PointingHandCursor
            onPointChanged: {
                if (pointer.hovered)
                    pointer.under = root.overlay.hoverAt(root.index,
                                                         root.fractionAt(pointer.point.position.x))
            }
        }
        MouseArea {
            objectName: "video_player.seek_bar.icon." + root.itemId
            anchors.fill: parent
            onClicked: mouse => root.overlay.tapIcon(root.index, root.fractionAt(mouse.x))
        }
    }

    // What lies under the pointer: the nearest event's time and name, and how many more the
    // icon holds. Kept inside the layer at its ends.
    Rectangle {
        objectName: "video_player.seek_bar.icon_hover"
        visible: root.kind === SeekBarOverlayModel.IconEntry && pointer.hovered && pointer.under.time !== undefined
        width: Math.min(260, hoverColumn.implicitWidth + 16)
        height: hoverColumn.implicitHeight + 10
        x: Math.max(0, Math.min(root.layerWidth - width, root.fraction * root.layerWidth - width / 2))
        y: root.layerHeight - 70 - 25 * root.iconScale - height - 6
        radius: 6
        color: "#e6202020"
        Column {
            id: hoverColumn
            x: 8
            y: 5
            spacing: 2
            Row {
                spacing: 6
                Text {
                    text: pointer.under.time ?? ""
                    color: "#ccffffff"
                    font.pixelSize: 12
                }
                Text {
                    width: Math.min(implicitWidth, 200)
                    visible: text.length > 0
                    text: pointer.under.label ?? ""
                    textFormat: Text.PlainText
                    elide: Text.ElideRight
                    color: "white"
                    font.pixelSize: 12
                    font.weight: Font.Medium
                }
            }
            Text {
                visible: (pointer.under.others ?? 0) > 0
                text: qsTr("+ %n more here", "", pointer.under.others ?? 0)
                color: "#ccffffff"
                font.pixelSize: 11
            }
        }
    }
}
