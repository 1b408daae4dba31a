pragma ComponentBehavior: Bound
import QtQuick
import Zavro.Shared
import Zavro.Box

// The box page's rail: cameras and recordings always; with a connected box its cloud storage,
// and either the administration entries with the sign-out (for a user who may manage the box)
// or the admin sign-in.
Item {
    id: root

    required property BoxPageController controller
    // The page's controller goes before its side bars when the page is taken down.
    readonly property string openId: root.controller ? root.controller.menu.currentId : ""
    readonly property bool connected: root.controller !== null && root.controller.boxBloc.connected

    signal signInRequested()
    signal signOutRequested()

    objectName: "box.main_menu.rail"

    Column {
        anchors.centerIn: parent
        spacing: 10

        BoxRailButton {
            objectName: "box.cameras.menu_button"
            glyph: "videocam"
            selected: root.openId === "box_cameras"
            onClicked: root.controller.toggleMenu("box_cameras")
        }
        BoxRailButton {
            objectName: "box.main_menu.recordings_button"
            glyph: "smart_display"
            label: qsTr("Recordings")
            selected: root.openId === "box_recordings"
            onClicked: root.controller.toggleMenu("box_recordings")
        }
        BoxRailButton {
            objectName: "box.main_menu.storage_button"
            visible: root.connected
            glyph: "cloud"
            label: qsTr("Cloud storage")
            selected: root.openId === "box_storage"
            onClicked: root.controller.toggleMenu("box_storage")
        }
        BoxRailButton {
            objectName: "box.main_menu.org_pairing_button"
            visible: root.connected && root.controller.canManage && root.controller.canPair
            glyph: "shield"
            label: qsTr("Organizations")
            selected: root.openId === "box_org_pairing"
            onClicked: root.controller.toggleMenu("box_org_pairing")
        }
        BoxRailButton {
            objectName: "box.main_menu.entities_button"
            visible: root.connected && root.controller.canManage
            glyph: "groups"
            label: qsTr("Teams")
            selected: root.openId === "box_entities"
            onClicked: root.controller.toggleMenu("box_entities")
        }
        BoxRailButton {
            objectName: "box.main_menu.input_button"
            visible: root.connected && root.controller.canManage
            glyph: "remote"
            label: qsTr("Remote control")
            selected: root.openId === "box_input"
            onClicked: root.controller.toggleMenu("box_input")
        }
        BoxRailButton {
            objectName: "box.main_menu.config_button"
            visible: root.connected && root.controller.canManage
            glyph: "tune"
            label: qsTr("Box settings")
            selected: root.openId === "box_config"
            onClicked: root.controller.toggleMenu("box_config")
        }
        BoxRailButton {
            objectName: "box.main_menu.router_config_button"
            visible: root.connected && root.controller.canManage
            glyph: "wifi"
            label: qsTr("Wifi")
            selected: root.openId === "box_router"
            onClicked: root.controller.toggleMenu("box_router")
        }
        BoxRailButton {
            objectName: "box.main_menu.admin_logout_button"
            visible: root.connected && root.controller.canManage
            glyph: "logout"
            outlined: true
            label: qsTr("Sign out admin")
            onClicked: root.signOutRequested()
        }
        BoxRailButton {
            objectName: "box.main_menu.admin_login_button"
            visible: root.connected && !root.controller.canManage
            glyph: "lock"
            outlined: true
            label: qsTr("Log in as box admin")
            onClicked: root.signInRequested()
        }
    }
}
