pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.MyProfile

// The teams the signed-in user is linked to as a player, with the coach's approval of each link,
// and the way to undo a link.
Item {
    id: root

    required property MyProfileCubit cubit
    required property AppRouterController router
    readonly property int kind: root.cubit.kind

    objectName: "my_profile.page"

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
            objectName: "my_profile.back_button"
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
            onClicked: root.router.pop()
        }
        Label {
            anchors.verticalCenter: parent.verticalCenter
            anchors.left: parent.left
            anchors.leftMargin: 60
            text: qsTr("My profile")
            font.pixelSize: 20
            font.weight: Font.DemiBold
            color: root.Theme.current.onSurface
        }
        AbstractButton {
            id: refreshButton
            objectName: "my_profile.refresh_button"
            anchors.verticalCenter: parent.verticalCenter
            anchors.right: parent.right
            anchors.rightMargin: 12
            width: 40
            height: 40
            enabled: root.kind !== MyProfileKinds.ProfileLoading
            opacity: enabled ? 1 : 0.4
            hoverEnabled: true
            ToolTip.visible: hovered
            ToolTip.text: qsTr("Refresh")
            background: Rectangle {
                radius: 20
                color: refreshButton.hovered ? root.Theme.current.surfaceVariant : "transparent"
            }
            contentItem: MdiIcon {
                codePoint: 0xF0450 // refresh
                size: 22
                color: root.Theme.current.onSurface
            }
            onClicked: root.cubit.reload()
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
            objectName: "my_profile.loading"
            anchors.centerIn: parent
            visible: root.kind === MyProfileKinds.ProfileLoading
            running: visible
            palette.dark: root.Theme.current.primary
            palette.text: root.Theme.current.primary
        }

        ColumnLayout {
            objectName: "my_profile.error"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 440)
            visible: root.kind === MyProfileKinds.ProfileError
            spacing: 14
            MdiIcon {
                Layout.alignment: Qt.AlignHCenter
                codePoint: 0xF0028 // alert-circle
                size: 52
                color: root.Theme.current.error
            }
            AppLabel {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: root.cubit.networkError
                      ? qsTr("We could not reach the server. Check your connection and try again.")
                      : qsTr("We could not complete your join. Try again or contact support.")
                color: root.Theme.current.onSurface
                font.pixelSize: 15
            }
            AppButton {
                objectName: "my_profile.retry_button"
                Layout.alignment: Qt.AlignHCenter
                text: qsTr("Try again")
                onClicked: root.cubit.reload()
            }
        }

        ColumnLayout {
            objectName: "my_profile.empty"
            anchors.centerIn: parent
            width: Math.min(parent.width - 48, 440)
            visible: root.kind === MyProfileKinds.ProfileLoaded && root.cubit.slotTiles.count === 0
            spacing: 14
            MdiIcon {
                Layout.alignment: Qt.AlignHCenter
                codePoint: 0xF0849 // account-group
                size: 56
                color: root.Theme.current.mutedIcon
            }
            Label {
                Layout.fillWidth: true
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: qsTr("You are not linked to any team yet. Tap an invitation link from your coach.")
                color: root.Theme.current.onSurfaceVariant
                font.pixelSize: 15
            }
        }

        Label {
            id: heading
            objectName: "my_profile.heading"
            x: Math.max(24, (parent.width - Math.min(parent.width - 48, 680)) / 2)
            y: 20
            visible: list.visible
            text: qsTr("My teams")
            color: root.Theme.current.onSurface
            font.pixelSize: 18
            font.weight: Font.DemiBold
        }
        ListView {
            id: list
            objectName: "my_profile.list"
            anchors.fill: parent
            anchors.topMargin: 60
            visible: root.kind === MyProfileKinds.ProfileLoaded && root.cubit.slotTiles.count > 0
            clip: true
            spacing: 12
            boundsBehavior: Flickable.DragOverBounds
            model: root.cubit.slotTiles
            delegate: MyProfileSlotTile {
                x: Math.max(24, (list.width - width) / 2)
                width: Math.min(list.width - 48, 680)
                onUnlinkRequested: (slotId, teamName) => confirm.ask(slotId, teamName)
            }
            // Pull to refresh.
            onDragEnded: if (contentY < -80) root.cubit.reload()
        }
    }

    MyProfileUnlinkSheet {
        id: confirm
        onConfirmed: slotId => root.cubit.unlinkSlot(slotId)
    }
}
