pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.MyHighlights

// The scenes the user is tagged in, newest first; the one a notice led here to is emphasised.
Item {
    id: root

    required property MyHighlightsCubit cubit
    required property string emphasisedScene
    required property AppRouterController router

    objectName: "my_highlights.page"

    Rectangle {
        anchors.fill: parent
        color: root.Theme.current.background
    }

    Rectangle {
        id: bar
        anchors.top: parent.top
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        color: root.Theme.current.surface

        AbstractButton {
            id: backButton
            objectName: "my_highlights.back_button"
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 8
            width: 40
            height: 40
            hoverEnabled: true
            background: Rectangle {
                radius: 20
                color: backButton.hovered ? root.Theme.current.surfaceVariant : "transparent"
            }
            contentItem: MdiIcon {
                codePoint: 0xF004D // arrow-left
                size: 22
                color: root.Theme.current.onSurface
            }
            onClicked: root.router.goHome()
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 60
            text: qsTr("My highlights")
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: root.Theme.current.onSurface
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: root.Theme.current.divider
        }
    }

    Item {
        id: body
        anchors.top: bar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        BusyIndicator {
            objectName: "my_highlights.loading"
            anchors.centerIn: parent
            visible: root.cubit.loading
            running: visible
            palette.dark: root.Theme.current.primary
            palette.text: root.Theme.current.primary
        }

        ColumnLayout {
            objectName: "my_highlights.empty"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 440)
            visible: !root.cubit.loading && root.cubit.count === 0
            spacing: 14
            MdiIcon {
                Layout.alignment: Qt.AlignHCenter
                codePoint: 0xF022F // film
                size: 56
                color: root.Theme.current.mutedIcon
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("No scenes you are tagged in yet.")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 15
            }
        }

        AppLabel {
            objectName: "my_highlights.count"
            x: Math.max(24, (parent.width - Math.min(parent.width - 48, 680)) / 2)
            y: 20
            visible: list.visible
            text: qsTr("%n highlight(s)", "", root.cubit.count)
            color: root.Theme.current.onSurface
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        ListView {
            id: list
            objectName: "my_highlights.list"
            anchors.fill: parent
            anchors.topMargin: 60
            visible: !root.cubit.loading && root.cubit.count > 0
            clip: true
            spacing: 10
            model: root.cubit.items
            delegate: Rectangle {
                id: card
                required property string sceneId
                required property string title
                required property string entityName
                required property date time
                required property string number
                readonly property bool emphasised: card.sceneId === root.emphasisedScene
                objectName: "my_highlights.item." + card.sceneId
                x: Math.max(24, (list.width - width) / 2)
                width: Math.min(list.width - 48, 680)
                height: 72
                radius: 14
                color: card.emphasised
                       ? Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b,
                                 root.Theme.current.dark ? 0.28 : 0.16)
                       : root.Theme.current.surface
                border.width: 1
                border.color: card.emphasised ? root.Theme.current.primary : root.Theme.current.cardBorder

                MdiIcon {
                    id: play
                    anchors.left: parent.left
                    anchors.leftMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    codePoint: 0xF040C // play-circle
                    size: 32
                    color: root.Theme.current.primary
                }
                Column {
                    anchors.left: play.right
                    anchors.leftMargin: 14
                    anchors.right: avatar.visible ? avatar.left : parent.right
                    anchors.rightMargin: 14
                    anchors.verticalCenter: parent.verticalCenter
                    spacing: 3
                    AppLabel {
                        width: parent.width
                        elide: Text.ElideRight
                        maximumLineCount: 1
                        text: card.title.length > 0 ? card.title : "—"
                        color: root.Theme.current.onSurface
                        font.pixelSize: 16
                        font.weight: Font.DemiBold
                    }
                    AppLabel {
                        width: parent.width
                        elide: Text.ElideRight
                        text: (card.entityName.length > 0
                               ? card.entityName + " · " : "")
                              + card.time.toLocaleString(Qt.locale(qsTr("en_US")),
                                                                   qsTr("MMM d, yyyy HH:mm"))
                        color: root.Theme.current.onSurfaceVariant
                        font.pixelSize: 13
                    }
                }
                Rectangle {
                    id: avatar
                    anchors.right: parent.right
                    anchors.rightMargin: 16
                    anchors.verticalCenter: parent.verticalCenter
                    visible: card.number.length > 0
                    width: 36
                    height: 36
                    radius: 18
                    color: Qt.rgba(root.Theme.current.primary.r, root.Theme.current.primary.g, root.Theme.current.primary.b,
                                   0.15)
                    AppLabel {
                        anchors.centerIn: parent
                        text: card.number
                        color: root.Theme.current.primary
                        font.pixelSize: 14
                        font.weight: Font.Bold
                    }
                }
            }
        }
    }
}
