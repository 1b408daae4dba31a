pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared

// The account menu in a team page's header: the trigger (initials with the cloud ring when
// signed in, a person, or the box when one is connected) and the drop-down of account entries.
Item {
    id: root

    required property UserMenuController controller
    property int menuWidth: 260

    implicitWidth: 40
    implicitHeight: 40

    // A logout flow still running stops at its next step once the menu is gone.
    Component.onCompleted: root.controller.setShown(true)
    Component.onDestruction: root.controller.setShown(false)

    AbstractButton {
        id: trigger
        objectName: "shared.user_menu.trigger"
        anchors.fill: parent
        hoverEnabled: true
        onClicked: menu.visible ? menu.close() : menu.open()

        contentItem: Item {
            Rectangle {
                objectName: "shared.user_menu.avatar"
                anchors.centerIn: parent
                width: 32
                height: 32
                radius: 16
                color: root.Theme.current.primary

                AppLabel {
                    objectName: "shared.user_menu.initials"
                    anchors.centerIn: parent
                    visible: root.controller.signedIn
                    text: root.controller.initials
                    color: "white"
                    font.pixelSize: 13
                    font.weight: Font.DemiBold
                }
                PersonGlyph {
                    anchors.centerIn: parent
                    visible: !root.controller.signedIn && !root.controller.managesBox
                    color: "white"
                }
                Label {
                    objectName: "shared.user_menu.box_glyph"
                    anchors.centerIn: parent
                    visible: !root.controller.signedIn && root.controller.managesBox
                    text: "⚒"
                    color: "white"
                    font.pixelSize: 16
                }
            }
            // The cloud connection: spinning until its first status, full while connected.
            ProgressRing {
                objectName: "shared.user_menu.connection_ring"
                anchors.fill: parent
                visible: root.controller.signedIn
                value: root.controller.connectionProgress
                color: root.Theme.current.primary
            }
        }
        background: Rectangle {
            radius: width / 2
            color: trigger.down ? Qt.rgba(root.Theme.current.onSurface.r, root.Theme.current.onSurface.g, root.Theme.current.onSurface.b, 0.16)
                                : (trigger.hovered ? Qt.rgba(root.Theme.current.onSurface.r, root.Theme.current.onSurface.g, root.Theme.current.onSurface.b, 0.08)
                                                   : "transparent")
        }
    }

    component Entry: AppMenuItem {
        id: entry
        required property string key
        signal chosen
        objectName: entry.key
        Layout.fillWidth: true
        onClicked: {
            menu.close();
            entry.chosen();
        }
    }

    Popup {
        id: menu
        objectName: "shared.user_menu.menu"
        // Escape closes a popup only while it holds the focus.
        focus: true
        x: root.width - menu.width
        y: root.height + 6
        width: root.menuWidth
        padding: 6
        background: Rectangle {
            radius: 12
            color: root.Theme.current.surface
            border.color: root.Theme.current.outline
            border.width: 1
        }

        contentItem: ColumnLayout {
            spacing: 2

            AppMenuHeader {
                objectName: "shared.user_menu.header"
                Layout.fillWidth: true
                Layout.margins: 8
                visible: root.controller.signedIn
                title: root.controller.name
                subtitle: root.controller.email
            }
            AppMenuDivider {
                Layout.fillWidth: true
                visible: root.controller.signedIn
            }
            Entry {
                key: "shared.user_menu.my_profile_item"
                visible: root.controller.signedIn
                glyph: "◉"
                label: qsTr("My profile")
                onChosen: root.controller.openProfile()
            }
            Entry {
                key: "shared.user_menu.sign_in_item"
                visible: !root.controller.signedIn
                glyph: "⇥"
                label: qsTr("Sign in with account")
                onChosen: root.controller.signIn()
            }
            Entry {
                key: "shared.user_menu.tags_item"
                glyph: "#"
                label: qsTr("Tags")
                onChosen: root.controller.openTags()
            }
            Entry {
                key: "shared.user_menu.collections_item"
                visible: root.controller.hasEntity
                glyph: "☰"
                label: qsTr("Collections")
                onChosen: root.controller.openCollections()
            }
            AppMenuDivider {
                Layout.fillWidth: true
                visible: root.controller.signedIn
            }
            Entry {
                key: "shared.user_menu.settings_item"
                glyph: "⚙"
                label: qsTr("Settings")
                onChosen: root.controller.openSettings()
            }
            Entry {
                key: "shared.user_menu.logout_item"
                visible: root.controller.signedIn
                glyph: "⎋"
                label: qsTr("Logout")
                onChosen: root.controller.logout()
            }
        }
    }

    LogoutConfirmDialog {
        parent: Overlay.overlay
        model: root.controller.logoutDialog
    }
}
