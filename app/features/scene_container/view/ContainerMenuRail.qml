pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace
import Zavro.Tactics

// The workspace's menu rail at the window edge: the close button that hides the side bars, then
// one button per panel the container allows, centred in the height left. A tap opens the panel
// or closes it again; holding the intercom button talks.
Item {
    id: root

    required property SceneContainerPageController page
    readonly property ContainerMenuController menu: root.page.containerMenu

    objectName: "container_main_menu_widget"

    SubMenuButton {
        objectName: "scene_container.menu.close_button"
        anchors.horizontalCenter: parent.horizontalCenter
        y: 8
        icon: 0xF0156
        label: qsTr("Hide menu")
        onActivated: root.page.menuController.toggleVisibility()
    }

    Flickable {
        id: scroller
        objectName: "scene_container.menu.rail"
        anchors.fill: parent
        anchors.topMargin: 56
        anchors.bottomMargin: 8
        contentWidth: width
        contentHeight: Math.max(height, entries.implicitHeight)
        boundsBehavior: Flickable.StopAtBounds
        clip: true

        Column {
            id: entries
            anchors.horizontalCenter: parent.horizontalCenter
            y: Math.max(0, (scroller.height - implicitHeight) / 2)
            spacing: 10

            Repeater {
                model: root.menu ? root.menu.rail : null

                delegate: SubMenuButton {
                    id: entry
                    required property var row
                    objectName: entry.row.key
                    icon: entry.row.icon
                    label: entry.row.label
                    selected: entry.row.selected
                    usable: entry.row.enabled
                    dot: entry.row.dot
                    holdToTalk: entry.row.holdToTalk
                    bar: entry.row.bar
                    barColor: entry.row.barColor
                    barFill: entry.row.barFill
                    dotKey: entry.row.dotKey
                    onActivated: root.menu.press(entry.row.id)

                    FormationIcon {
                        anchors.centerIn: parent
                        visible: entry.row.formation
                        size: 22
                        color: entry.row.selected ? root.Theme.current.primary
                                                  : root.Theme.current.onSurfaceVariant
                    }
                    onTalkStarted: root.menu.talkStart()
                    onTalkEnded: root.menu.talkEnd()
                }
            }
        }
    }
}
