pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Opponent

// All scenes of a team's games against one opponent, newest first, under a summary line. A
// read-only overview: its rows open nothing. The page opens from its location alone, so the
// title names the opponent by the id the location gives.
Item {
    id: root
    objectName: "opponent.page"

    required property OpponentPageCubit cubit
    property AppRouterController router: null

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
                objectName: "opponent.back_button"
                visible: root.router !== null && root.router.depth > 1
                contentItem: MdiIcon {
                    codePoint: 0xF004D
                    size: 22
                    color: root.Theme.current.onSurface
                }
                onClicked: root.router.pop()
            }
            AppLabel {
                objectName: "opponent.title"
                Layout.fillWidth: true
                Layout.leftMargin: 8
                text: qsTr("Games against %1").arg(root.cubit.opponentId)
                font.pixelSize: 20
                font.weight: Font.DemiBold
                color: root.Theme.current.onSurface
                elide: Text.ElideRight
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
            objectName: "opponent.loading_indicator"
            anchors.centerIn: parent
            visible: root.cubit.status === OpponentPageCubit.Loading
            running: visible
            palette.dark: root.Theme.current.primary
            palette.text: root.Theme.current.primary
        }
        AppLabel {
            objectName: "opponent.error_text"
            anchors.centerIn: parent
            width: Math.min(480, parent.width - 48)
            horizontalAlignment: Text.AlignHCenter
            wrapMode: Text.WordWrap
            visible: root.cubit.status === OpponentPageCubit.Failed
            text: qsTr("Error: %1").arg(root.cubit.errorText)
            color: root.Theme.current.error
        }
        Column {
            objectName: "opponent.empty_state"
            anchors.centerIn: parent
            width: Math.min(420, parent.width - 48)
            spacing: 12
            visible: root.cubit.status === OpponentPageCubit.NoGames || root.cubit.status === OpponentPageCubit.NoScenes

            MdiIcon {
                anchors.horizontalCenter: parent.horizontalCenter
                // soccer
                codePoint: 0xF04B8
                size: 56
                // The outline colour alone nearly vanishes on the dark background.
                color: root.Theme.current.onSurfaceVariant
                opacity: 0.6
            }
            Label {
                objectName: "opponent.empty_text"
                width: parent.width
                horizontalAlignment: Text.AlignHCenter
                wrapMode: Text.WordWrap
                text: root.cubit.status === OpponentPageCubit.NoGames
                      ? qsTr("No games found against this opponent")
                      : qsTr("No scenes for this opponent")
                font.pixelSize: 14
                color: root.Theme.current.onSurface
            }
        }

        ColumnLayout {
            anchors.fill: parent
            anchors.topMargin: 12
            spacing: 8
            visible: root.cubit.status === OpponentPageCubit.Scenes

            AppLabel {
                objectName: "opponent.summary"
                Layout.leftMargin: 16
                Layout.rightMargin: 16
                Layout.fillWidth: true
                text: root.cubit.summary
                font.pixelSize: 12
                color: root.Theme.current.onSurfaceVariant
            }
            ListView {
                objectName: "opponent.scene_list"
                Layout.fillWidth: true
                Layout.fillHeight: true
                clip: true
                spacing: 6
                leftMargin: 12
                rightMargin: 12
                bottomMargin: 12
                model: root.cubit.scenes
                delegate: OpponentSceneCard {
                    width: ListView.view.width - 24
                }
            }
        }
    }
}
