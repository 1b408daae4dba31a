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
    readonly property int openPanel: root.controller ? root.controller.openPanel : BoxKinds.NoPanel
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
            selected: root.openPanel === BoxKinds.CamerasPanel
            onClicked: root.controller.togglePanel(BoxKinds.CamerasPanel)
        }
        BoxRailButton {
            objectName: "box.main_menu.recordings_button"
            glyph: "smart_display"
            label: qsTr("Recordings")
            selected: root.openPanel === BoxKinds.RecordingsPanel
            onClicked: root.controller.togglePanel(BoxKinds.RecordingsPanel)
        }
        BoxRailButton {
            objectName: "box.main_menu.storage_button"
            visible: root.connected
            glyph: "cloud"
            label: qsTr("Cloud storage")
            selected: root.openPanel === BoxKinds.StoragePanel
            onClicked: root.controller.togglePanel(BoxKinds.StoragePanel)
        }
        BoxRailButton {
            objectName: "box.main_menu.org_pairing_button"
            visible: root.connected && root.controller.canManage && root.controller.canPair
            glyph: "shield"
            label: qsTr("Organizations")
            selected: root.openPanel === BoxKinds.OrgPairingPanel
            onClicked: root.controller.togglePanel(BoxKinds.OrgPairingPanel)
        }
        BoxRailButton {
            objectName: "box.main_menu.entities_button"
            visible: root.connected && root.controller.canManage
            glyph: "groups"
            label: qsTr("Teams")
            selected: root.openPanel === BoxKinds.EntitiesPanel
            onClicked: root.controller.togglePanel(BoxKinds.EntitiesPanel)
        }
        BoxRailButton {
            objectName: "box.main_menu.input_button"
            visible: root.connected && root.controller.canManage
            glyph: "remote"
            label: qsTr("Remote control")
            selected: root.openPanel === BoxKinds.InputPanel
            onClicked: root.controller.togglePanel(BoxKinds.InputPanel)
        }
        BoxRailButton {
            objectName: "box.main_menu.config_button"
            visible: root.connected && root.controller.canManage
            glyph: "tune"
            label: qsTr("Box settings")
            selected: root.openPanel === BoxKinds.ConfigPanel
            onClicked: root.controller.togglePanel(BoxKinds.ConfigPanel)
        }
        BoxRailButton {
            objectName: "box.main_menu.router_config_button"
            visible: root.connected && root.controller.canManage
            glyph: "wifi"
            label: qsTr("Wifi")
            selected: root.openPanel === BoxKinds.RouterPanel
            onClicked: root.controller.togglePanel(BoxKinds.RouterPanel)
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
