pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import QtQuick.Layouts
import Zavro.Shared
import Zavro.Box
import Zavro.BoxAuth

// The page of the connected box: the app bar with the title, the link indicator and the device
// information button, the compatibility banner, and below them the side-bar menu around the
// video area.
Rectangle {
    id: root

    required property BoxPageController controller
    readonly property ZavroBoxBloc box: root.controller.boxBloc

    signal backRequested()
    // "Update the app" in the compatibility banner.
    signal appUpdateRequested()

    objectName: "box.info_page"
    color: root.Theme.current.background

    // The panels of the side bars, which build them in this file's context. A panel over a
    // container shows only while it has one (a page without panel services has none), and the
    // going panel keeps the container it was built with instead of reading its slot's again.
    Component {
        id: railPanel
        BoxMainMenuRail {
            controller: root.controller
            onSignInRequested: adminSignIn.openForCurrentBox()
            onSignOutRequested: logoutDialog.open()
        }
    }
    Component {
        id: camerasPanel
        MenuScaffold {
            title: qsTr("Cameras")
            BoxCamerasMenu {
                anchors.fill: parent
                controller: root.controller
                onExplain: (title, text) => cameraDialog.show(title, text)
            }
        }
    }
    Component {
        id: recordingsPanel
        MenuScaffold {
            title: qsTr("Recordings")
            BoxRecordingsMenu {
                anchors.fill: parent
                controller: root.controller
                onStopAsked: uuid => stopDialog.ask(uuid)
                onExcludeAsked: uuid => excludeDialog.ask(uuid)
                onDeleteAsked: (uuid, everywhere, cloudCopy) => deleteDialog.askDelete(uuid, everywhere, cloudCopy)
                onNotConnectedShown: notConnectedDialog.open()
            }
        }
    }
    Component {
        id: storagePanel
        MenuScaffold {
            title: qsTr("Cloud storage")
            BoxStorageSlot {
                anchors.fill: parent
                panels: root.controller.panels
            }
        }
    }
    Component {
        id: pairingPanel
        MenuScaffold {
            title: qsTr("Organizations")
            BoxOrgPairingSlot {
                anchors.fill: parent
                panels: root.controller.panels
            }
        }
    }
    Component {
        id: entitiesPanel
        BoxTeamsSlot {
            panels: root.controller.panels
        }
    }
    Component {
        id: inputPanel
        BoxInputSlot {
            panels: root.controller.panels
        }
    }
    Component {
        id: configPanel
        MenuScaffold {
            title: qsTr("Box settings")
            BoxSettingsSlot {
                anchors.fill: parent
                panels: root.controller.panels
            }
        }
    }
    Component {
        id: routerPanel
        MenuScaffold {
            title: qsTr("Wifi settings")
            BoxRouterSlot {
                anchors.fill: parent
                panels: root.controller.panels
            }
        }
    }

    ColumnLayout {
        anchors.fill: parent
        spacing: 0

        BoxAppBar {
            Layout.fillWidth: true
            box: root.box
            onBackRequested: root.backRequested()
            onInfoRequested: deviceInfo.open()
        }
        BoxCompatibilityBanner {
            Layout.fillWidth: true
            box: root.box
            onAppUpdateRequested: root.appUpdateRequested()
        }
        SideBarMenu {
            Layout.fillWidth: true
            Layout.fillHeight: true
            menu: root.controller.menuModel
            panels: ({
                "box_root": railPanel,
                "box_cameras": camerasPanel,
                "box_recordings": recordingsPanel,
                "box_storage": storagePanel,
                "box_org_pairing": pairingPanel,
                "box_entities": entitiesPanel,
                "box_input": inputPanel,
                "box_config": configPanel,
                "box_router": routerPanel
            })

            BoxVideoContent {
                anchors.fill: parent
                controller: root.controller
            }
        }
    }

    Connections {
        target: root.controller
        function onNotConnected() { notConnectedDialog.open() }
    }

    BoxDeviceInfoDialog {
        id: deviceInfo
        box: root.box
    }
    BoxMessageDialog {
        id: notConnectedDialog
        title: qsTr("Not connected to Zavro Box")
        text: qsTr("To stop the recording, you need to be connected to the Zavro Box WiFi.")
        okKey: "box.recordings.not_connected_ok_button"
    }
    BoxMessageDialog {
        id: cameraDialog
        okKey: "box.cameras.dialog_ok_button"
        function show(title, text) {
            cameraDialog.title = title;
            cameraDialog.text = text;
            cameraDialog.open();
        }
    }
    BoxConfirmDialog {
        id: stopDialog
        property string uuid
        function ask(uuid) { stopDialog.uuid = uuid; stopDialog.open(); }
        cancelKey: "box.recordings.stop_cancel_button"
        confirmKey: "box.recordings.stop_confirm_button"
        title: qsTr("Stop Recording")
        text: qsTr("Do you really want to stop the recording?")
        confirmText: qsTr("Confirm")
        onConfirmed: root.controller.stopRecording(stopDialog.uuid)
    }
    BoxConfirmDialog {
        id: excludeDialog
        property string uuid
        function ask(uuid) { excludeDialog.uuid = uuid; excludeDialog.open(); }
        cancelKey: "box.recordings.exclude_cancel_button"
        confirmKey: "box.recordings.exclude_confirm_button"
        title: qsTr("Exclude recording from upload?")
        text: qsTr("This recording will be excluded from cloud upload and kept only locally on the recorder.")
        confirmText: qsTr("Confirm")
        onConfirmed: root.controller.excludeRecording(excludeDialog.uuid)
    }
    BoxConfirmDialog {
        id: deleteDialog
        property string uuid
        property bool everywhere: false
        property bool cloudCopy: false
        function askDelete(uuid, everywhere, cloudCopy) {
            deleteDialog.uuid = uuid;
            deleteDialog.everywhere = everywhere;
            deleteDialog.cloudCopy = cloudCopy;
            deleteDialog.open();
        }
        cancelKey: "box.recordings.delete_cancel_button"
        confirmKey: "box.recordings.delete_confirm_button"
        danger: true
        title: deleteDialog.everywhere ? qsTr("Delete everywhere?") : qsTr("Delete from the box?")
        text: deleteDialog.everywhere
              ? qsTr("The recording is deleted from the Zavro Box and from the cloud. This cannot be undone. Scenes of this session stay, but lose their video.")
              : deleteDialog.cloudCopy
                ? qsTr("The recording is removed from the Zavro Box. The cloud copy stays and remains playable.")
                : qsTr("This recording is not fully backed up to the cloud yet. It will be deleted for good — including the parts already uploaded, since they are not playable without the rest.")
        confirmText: qsTr("Delete")
        onConfirmed: root.controller.deleteRecording(deleteDialog.uuid,
                                                     deleteDialog.everywhere ? "everywhere" : "local")
    }
    BoxConfirmDialog {
        id: logoutDialog
        cancelKey: "box.main_menu.logout_cancel_button"
        confirmKey: "box.main_menu.logout_confirm_button"
        closePolicy: Popup.CloseOnEscape | Popup.CloseOnPressOutside
        title: qsTr("Sign out admin?")
        text: qsTr("You will lose access to box settings, recording control, and entity management. You need the admin password to sign in again.")
        confirmText: qsTr("Sign out")
        onConfirmed: root.controller.signOutAdmin()
    }
    BoxAdminAuthDialog {
        id: adminSignIn
        anchors.fill: parent
        controller: root.controller.adminSignIn
    }
}
