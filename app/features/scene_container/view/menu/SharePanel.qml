pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Workspace
import Zavro.Sharing

// The "Share" panel: the session's share content where the user may share it, and the switches
// that release the session's video or the collection to the team.
MenuScaffold {
    id: root

    required property ContainerMenuController menu
    readonly property ContainerReleaseController release: root.menu.release
    // None where the menu was built without the share content's services.
    readonly property SessionShareContentHost share: root.menu.share

    objectName: "scene_container.menu.share"
    title: qsTr("Share")

    Flickable {
        anchors.fill: parent
        anchors.margins: 8
        contentHeight: content.implicitHeight
        clip: true

        Column {
            id: content
            width: parent.width
            spacing: 8

            SessionShareContent {
                id: shareContent
                objectName: "scene_container.share.session_content"
                visible: root.menu.mayShare && shareContent.model !== null
                width: parent.width
                topPadding: 8
                model: root.share ? root.share.model : null
            }
            // Without a share content (a collection, or no right to share) the switches stand
            // here alone; with one they stand between its code and its share actions.
            Column {
                id: standalone
                width: parent.width
            }
            Column {
                id: releaseSwitches
                parent: shareContent.visible && root.menu.mayRelease ? shareContent.releaseArea : standalone
                visible: root.menu.mayRelease
                width: parent ? parent.width : 0
                spacing: 8
                ItemDelegate {
                    id: releaseToggle
                    objectName: "collection.release_toggle"
                    background: Rectangle {
                        radius: 8
                        color: releaseToggle.hovered ? root.Theme.current.surfaceVariant : "transparent"
                    }
                    visible: root.menu.mayRelease
                    width: parent.width
                    onClicked: root.release.toggleRelease()
                    contentItem: Row {
                        spacing: 10
                        MdiIcon {
                            visible: root.release.isCollection
                            anchors.verticalCenter: parent.verticalCenter
                            codePoint: root.release.released ? 0xF0849 : 0xF0B58
                            size: 22
                            color: root.Theme.current.onSurfaceVariant
                        }
                        Column {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - releaseSwitch.width - (root.release.isCollection ? 32 : 0) - 10
                            spacing: 2
                            Label {
                                width: parent.width
                                wrapMode: Text.WordWrap
                                text: root.release.isCollection ? qsTr("Release to the team")
                                                                : qsTr("Release team video")
                                font.pixelSize: 15
                                color: root.Theme.current.onSurface
                            }
                            Label {
                                visible: root.release.isCollection
                                width: parent.width
                                wrapMode: Text.WordWrap
                                text: qsTr("Players can see the scenes in this collection. Anything you add later becomes visible immediately.")
                                font.pixelSize: 12
                                color: root.Theme.current.onSurfaceVariant
                            }
                        }
                        AppSwitch {
                            id: releaseSwitch
                            anchors.verticalCenter: parent.verticalCenter
                            checked: root.release.released
                            // The tap flips the value shown; the switch follows the written flag.
                            onToggled: {
                                checked = Qt.binding(() => root.release.released);
                                root.release.toggleRelease();
                            }
                        }
                    }
                }
                ItemDelegate {
                    objectName: "session.release.player_audio_toggle"
                    visible: root.menu.mayRelease && !root.release.isCollection && root.release.released
                    x: 24
                    width: parent.width - 24
                    onClicked: root.release.toggleAudio()
                    background: Rectangle {
                        radius: 10
                        color: Qt.rgba(root.Theme.current.surfaceVariant.r, root.Theme.current.surfaceVariant.g,
                                       root.Theme.current.surfaceVariant.b, 0.5)
                    }
                    contentItem: Row {
                        spacing: 10
                        MdiIcon {
                            anchors.verticalCenter: parent.verticalCenter
                            codePoint: root.release.audio ? 0xF057E : 0xF0581
                            size: 20
                            color: root.Theme.current.onSurfaceVariant
                        }
                        Label {
                            anchors.verticalCenter: parent.verticalCenter
                            width: parent.width - audioSwitch.width - 40
                            text: qsTr("With audio")
                            font.weight: Font.DemiBold
                            color: root.Theme.current.onSurface
                        }
                        AppSwitch {
                            id: audioSwitch
                            anchors.verticalCenter: parent.verticalCenter
                            checked: root.release.audio
                            onToggled: {
                                checked = Qt.binding(() => root.release.audio);
                                root.release.toggleAudio();
                            }
                        }
                    }
                }
            }
        }
    }
}
