pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Collection
import Zavro.Home

// The collections of a team: an app bar with the add button for those who may create, the list
// of tiles (or the empty state), and the create dialog. A tile opens the collection in the
// workspace.
Item {
    id: root
    objectName: "collection.list_page"

    required property CollectionListCubit cubit
    required property AppRouterController router

    function openCollection(collectionId) {
        root.router.push(root.cubit.openLocation(collectionId));
    }

    Rectangle {
        id: appBar
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        color: root.Theme.current.surface
        z: 1

        RowLayout {
            anchors.fill: parent
            anchors.leftMargin: 8
            anchors.rightMargin: 8
            spacing: 4

            ToolButton {
                objectName: "collection.back_button"
                visible: root.router.depth > 1
                contentItem: MdiIcon {
                    codePoint: 0xF004D
                    size: 22
                    color: root.Theme.current.onSurface
                }
                onClicked: root.router.pop()
            }
            Label {
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: qsTr("Collections")
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurface
                elide: Text.ElideRight
            }
            ToolButton {
                objectName: "collection.add_button"
                visible: root.cubit.mayCreate
                ToolTip.visible: hovered
                ToolTip.text: qsTr("New collection")
                contentItem: MdiIcon {
                    codePoint: 0xF0415
                    size: 24
                    color: root.Theme.current.primary
                }
                onClicked: createDialog.openFresh()
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: root.Theme.current.divider
        }
    }

    Rectangle {
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom
        color: root.Theme.current.background

        BusyIndicator {
            objectName: "collection.loading_indicator"
            anchors.centerIn: parent
            visible: root.cubit.loading
            running: visible
        }
        AppLabel {
            objectName: "collection.error_text"
            anchors.centerIn: parent
            width: Math.min(420, parent.width - 48)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            visible: root.cubit.errorText.length > 0
            text: root.cubit.errorText
            color: root.Theme.current.error
        }
        Column {
            objectName: "collection.empty_state"
            anchors.centerIn: parent
            width: Math.min(420, parent.width - 48)
            spacing: 12
            visible: !root.cubit.loading && root.cubit.errorText.length === 0
                     && root.cubit.collections.count === 0

            MdiIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                codePoint: 0xF0E16
                size: 56
                color: root.Theme.current.onSurfaceVariant
                opacity: 0.6
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                text: qsTr("No collections yet")
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurface
            }
            Label {
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("Create static or dynamic\nscene collections.")
                font.pixelSize: 14
                lineHeight: 1.2
                color: root.Theme.current.onSurfaceVariant
                bottomPadding: 8
            }
            HomeFilledButton {
                objectName: "collection.empty_state_create_button"
                anchors.horizontalCenter: parent.horizontalCenter
                width: 240
                iconCode: 0xF0415
                visible: root.cubit.mayCreate
                text: qsTr("Create collection")
                onClicked: createDialog.openFresh()
            }
        }
        ListView {
            objectName: "collection.list"
            anchors.fill: parent
            anchors.topMargin: 8
            clip: true
            visible: root.cubit.collections.count > 0
            model: root.cubit.collections
            delegate: ItemDelegate {
                id: tile
                required property string rowId
                required property string title
                required property bool dynamic
                objectName: "collection.tile." + tile.rowId
                width: ListView.view.width
                height: 64
                onClicked: root.openCollection(tile.rowId)
                contentItem: RowLayout {
                    spacing: 16
                    MdiIcon {
                        Layout.leftMargin: 8
                        codePoint: tile.dynamic ? 0xF0674 : 0xF0411
                        size: 24
                        color: root.Theme.current.primary
                    }
                    Column {
                        Layout.fillWidth: true
                        spacing: 2
                        AppLabel {
                            width: parent.width
                            text: tile.title
                            font.pixelSize: 16
                            color: root.Theme.current.onSurface
                            elide: Text.ElideRight
                        }
                        Label {
                            text: tile.dynamic ? qsTr("Dynamic") : qsTr("Static")
                            font.pixelSize: 13
                            color: root.Theme.current.onSurfaceVariant
                        }
                    }
                    MdiIcon {
                        Layout.rightMargin: 8
                        codePoint: 0xF0142
                        size: 22
                        color: root.Theme.current.onSurfaceVariant
                    }
                }
                background: Rectangle {
                    color: tile.hovered ? root.Theme.current.surfaceVariant : "transparent"
                    Rectangle {
                        anchors.bottom: parent.bottom
                        anchors.left: parent.left
                        anchors.leftMargin: 56
                        anchors.right: parent.right
                        height: 1
                        color: root.Theme.current.divider
                    }
                }
            }
        }
    }

    CreateCollectionDialog {
        id: createDialog
        cubit: root.cubit
    }
}
