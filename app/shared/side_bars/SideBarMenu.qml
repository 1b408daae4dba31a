pragma ComponentBehavior: Bound
import QtQuick
import Zavro.Shared

// The main content with the open side bars docked at the window edge: the first bar of the model
// sits at the edge, each later one further in. Bars grow in and shrink out over the model's
// animation time; a bar switched in place slides its new content over the old. The page maps
// each menu item's id to the component of its panel, which may be declared in a bound file: the
// menu builds each panel in the context its component was declared in.
Item {
    id: root

    required property SideBarMenuModel menu
    /// Menu item id → Component of its panel.
    property var panels: ({})
    default property alias content: main.data

    onWidthChanged: root.menu.setAvailableWidth(root.width)
    Component.onCompleted: root.menu.setAvailableWidth(root.width)

    Item {
        id: main
        anchors.left: parent.left
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        anchors.right: bars.left
        clip: true
    }

    Row {
        id: bars
        objectName: "shared.side_bars.bars"
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        layoutDirection: Qt.RightToLeft

        Repeater {
            model: root.menu

            delegate: Item {
                id: bar

                required property string barId
                required property real barWidth
                required property bool closing
                required property bool startOpen
                required property string previousId

                property real factor: bar.startOpen ? 1 : 0

                objectName: "shared.side_bars.bar." + bar.barId
                width: bar.barWidth * bar.factor
                height: bars.height
                clip: true

                Component.onCompleted: if (!bar.closing) bar.factor = 1
                onClosingChanged: bar.factor = bar.closing ? 0 : 1
                Behavior on factor {
                    NumberAnimation {
                        duration: root.menu.animationDuration
                        easing.type: Easing.InOutQuad
                    }
                }

                Rectangle {
                    // Anchored at the window side, so the content stays put while the bar grows.
                    anchors.right: parent.right
                    width: bar.barWidth
                    height: parent.height
                    color: root.Theme.current.surface

                    SideBarPanelSlot {
                        anchors.fill: parent
                        panel: bar.previousId !== "" ? root.panels[bar.previousId] ?? null : null
                    }
                    Rectangle {
                        id: current
                        width: parent.width
                        height: parent.height
                        color: root.Theme.current.surface
                        x: 0
                        Component.onCompleted: if (bar.previousId !== "") slideIn.start()

                        NumberAnimation {
                            id: slideIn
                            target: current
                            property: "x"
                            from: current.width
                            to: 0
                            duration: root.menu.animationDuration
                            easing.type: Easing.OutCubic
                        }
                        SideBarPanelSlot {
                            anchors.fill: parent
                            panel: root.panels[bar.barId] ?? null
                        }
                    }
                    Rectangle {
                        // The border towards the content.
                        anchors.left: parent.left
                        width: 1
                        height: parent.height
                        color: root.Theme.current.divider
                    }
                }
            }
        }
    }

    AppNoticeInsetReservation {
        anchors.right: parent.right
        anchors.top: parent.top
        anchors.bottom: parent.bottom
        width: bars.width
        edge: AppNoticeInsetReservation.End
    }

    // The drag areas, centred on each resizable bar's inner border.
    Repeater {
        model: root.menu

        delegate: MouseArea {
            id: handle

            required property int index
            required property string barId
            required property bool resizable
            required property real handleOffset
            property real lastX: 0

            objectName: "shared.side_bars.handle." + handle.barId
            visible: handle.resizable
            x: root.width - handle.handleOffset - root.menu.handleSize / 2
            width: root.menu.handleSize
            height: root.height
            cursorShape: Qt.SizeHorCursor
            preventStealing: true
            onPressed: mouse => handle.lastX = mapToItem(root, mouse.x, 0).x
            onPositionChanged: mouse => {
                const x = mapToItem(root, mouse.x, 0).x;
                root.menu.drag(handle.index, x - handle.lastX);
                handle.lastX = x;
            }
            onReleased: root.menu.endDrag(handle.index)
        }
    }
}
