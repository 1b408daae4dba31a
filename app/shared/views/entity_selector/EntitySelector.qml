pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The entity a team page shows, in its header. With several entities on the device the name
// opens a menu of all of them; each is labelled with its origin when the origins differ.
Item {
    id: root

    required property EntitySelectorModel model
    property int menuWidth: 300

    visible: root.model.shown
    implicitWidth: trigger.implicitWidth
    implicitHeight: trigger.implicitHeight

    ItemDelegate {
        id: trigger
        objectName: "shared.entity_selector.trigger"
        anchors.fill: parent
        leftPadding: 10
        rightPadding: 10
        topPadding: 4
        bottomPadding: 4
        implicitHeight: 44
        hoverEnabled: root.model.hasMenu
        onClicked: {
            if (!root.model.hasMenu)
                return;
            if (menu.visible) {
                menu.close();
            } else {
                menu.open();
                // The list has its size once the popup is laid out. (Qt 6.4's linter takes
                // Qt.callLater for a property that may not be a method.)
                Qt.callLater(list.showSelected); // qmllint disable type
            }
        }
        background: Rectangle {
            radius: 8
            color: trigger.hovered || menu.visible ? root.Theme.current.surfaceVariant : "transparent"
        }
        contentItem: RowLayout {
            spacing: 6

            SelectedEntityLabel {
                Layout.fillWidth: true
                Layout.maximumWidth: 320
                hasEntity: root.model.hasSelection
                name: root.model.selectedName
                originKind: root.model.selectedOriginKind
                originText: root.model.selectedOriginText
            }
            Label {
                objectName: "shared.entity_selector.trigger.arrow"
                visible: root.model.hasMenu
                text: "▾"
                font.pixelSize: 14
                color: root.Theme.current.onSurfaceVariant
            }
        }
    }

    Popup {
        id: menu
        objectName: "shared.entity_selector.menu"
        y: trigger.height + 4
        // Kept inside the window: the selector sits at the window's right edge.
        margins: 8
        width: root.menuWidth
        height: Math.min(list.contentHeight + topPadding + bottomPadding, 360)
        padding: 6
        background: Rectangle {
            radius: 12
            color: root.Theme.current.surface
            border.color: root.Theme.current.outline
            border.width: 1
        }

        ListView {
            id: list
            objectName: "shared.entity_selector.list"
            anchors.fill: parent
            clip: true
            spacing: 2
            model: root.model
            boundsBehavior: Flickable.StopAtBounds
            ScrollBar.vertical: ScrollBar {}

            function showSelected() {
                if (root.model.selectedRow >= 0)
                    list.positionViewAtIndex(root.model.selectedRow, ListView.Center);
            }

            delegate: AppMenuItem {
                id: item
                required property string entityId
                required property string name
                required property int originKind
                required property string originText
                required property string key
                required property bool isSelected

                objectName: item.key
                width: ListView.view.width
                glyph: "❖"
                label: item.name
                selected: item.isSelected
                subtitle: item.originKind === EntitySelectorModel.NoOrigin ? ""
                        : (item.originKind === EntitySelectorModel.Organisation ? "⚑  " : "◉  ") + item.originText
                onClicked: {
                    menu.close();
                    root.model.choose(item.entityId);
                }
            }
        }
    }
}
