pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace

// The "Filter" panel beside the scene menu: the switch for scenes with hidden tags (only when
// the session hides tags from the list) and the tag board that narrows the list.
MenuScaffold {
    id: root

    required property SceneMenuController menu

    objectName: "scene_container.menu.scene_filter"
    title: qsTr("Filter")

    actions: [
        MenuIconButton {
            objectName: "session.filter.delete_button"
            usable: root.menu.filterDeletable
            icon: 0xF0A7A
            tooltip: qsTr("Clear filter")
            onActivated: root.menu.clearFilter()
        },
        MenuIconButton {
            objectName: "session.filter.close_button"
            icon: 0xF0156
            tooltip: qsTr("Close")
            onActivated: root.menu.closeFilterPanel()
        }
    ]

    Switch {
        id: hiddenSwitch
        objectName: "session.filter.show_hidden_toggle"
        visible: root.menu.hasHiddenSceneListTags
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: parent.top
        height: visible ? implicitHeight : 0
        text: qsTr("Show hidden scenes")
        checked: root.menu.showHiddenTags
        onToggled: root.menu.toggleShowHiddenTags()
    }

    ScrollView {
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.top: hiddenSwitch.bottom
        anchors.bottom: parent.bottom
        anchors.margins: 8
        contentWidth: availableWidth
        clip: true

        TagSelectionBoard {
            width: parent.width
            sections: root.menu.filterSections
            onTagToggled: uuid => root.menu.toggleFilterTag(uuid)
            onCategoryToggled: uuid => root.menu.toggleFilterCategory(uuid)
        }
    }
}
