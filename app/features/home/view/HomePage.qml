pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro.Shared
import Zavro.Home

// The landing page: an app bar with the product name and, on the vignette, the body the home
// state chooses; once there is a team and nothing else needs the user, it forwards to the first
// team's page after the frame is drawn, and only while the router still shows "/home".
// Each body is a Repeater of one rather than a Loader's component: Qt 6.4's Loader refuses a
// bound file's own components ("outside its creation context").
Item {
    id: root
    objectName: "home.page"

    required property HomePageCubit cubit
    required property AppRouterController router
    /// The app bar's account menu and the logo's hidden tap series; none in a bare view test.
    property UserMenuController userMenu: null
    property DebugUnlockController debugUnlock: null
    /// The box administrator signed in: the box page opens.
    signal boxPageRequested

    readonly property bool forwarding: root.cubit.body === HomeBody.ForwardToEntity
    property bool forwardPending: false

    function scheduleForward() {
        if (!root.forwarding || root.cubit.forwardLocation.length === 0)
            return;
        root.forwardPending = true;
        if (root.Window.window)
            root.Window.window.update();
    }
    function forwardNow() {
        if (!root.forwardPending)
            return;
        root.forwardPending = false;
        if (!root.visible || !root.forwarding || !root.router.showsHome)
            return;
        root.router.go(root.cubit.forwardLocation);
    }

    Component.onCompleted: root.scheduleForward()
    onForwardingChanged: root.scheduleForward()
    Connections {
        // A cubit's type description names no base (it is a template), so qmllint learns
        // from the cast that it is a QObject.
        target: root.cubit as QtObject
        function onStateChanged() {
            root.scheduleForward();
        }
        function onBoxPageRequested() {
            root.boxPageRequested();
        }
    }
    // Coming back to "/home" (a page over it closed) forwards again.
    Connections {
        target: root.router
        function onStateChanged() {
            root.scheduleForward();
        }
    }
    Connections {
        target: root.Window.window
        function onFrameSwapped() {
            // Qt 6.4's linter takes Qt.callLater for a property that may not be a method.
            Qt.callLater(root.forwardNow); // qmllint disable type
        }
    }

    Rectangle {
        id: appBar
        objectName: "home.app_bar"
        anchors.left: parent.left
        anchors.right: parent.right
        height: 56
        color: root.Theme.current.surface
        z: 1

        // The logo takes the hidden tap series that switches the diagnostic mode.
        Repeater {
            model: root.debugUnlock ? 1 : 0
            DebugUnlockDetector {
                objectName: "home.app_bar.logo"
                anchors.left: parent.left
                anchors.leftMargin: 16
                anchors.verticalCenter: parent.verticalCenter
                controller: root.debugUnlock
                Image {
                    source: "qrc:/assets/logo.svg"
                    cache: false
                    sourceSize.height: 25
                    height: 25
                    fillMode: Image.PreserveAspectFit
                }
            }
        }
        Repeater {
            model: root.userMenu ? 1 : 0
            UserMenu {
                objectName: "home.app_bar.user_menu"
                anchors.right: parent.right
                anchors.rightMargin: 12
                anchors.verticalCenter: parent.verticalCenter
                controller: root.userMenu
            }
        }
        Rectangle {
            anchors.bottom: parent.bottom
            width: parent.width
            height: 1
            color: root.Theme.current.divider
        }
    }

    VignetteBackground {
        anchors.top: appBar.bottom
        anchors.left: parent.left
        anchors.right: parent.right
        anchors.bottom: parent.bottom

        Item {
            id: bodyArea
            anchors.centerIn: parent
            width: Math.min(420, parent.width - 48)
            height: parent.height
        }
    }

    Repeater {
        parent: bodyArea
        model: root.cubit.body === HomeBody.CommunitySetup ? 1 : 0
        HomeMessageBody {
            anchors.centerIn: parent
            width: parent ? parent.width : 0
            objectName: "home.community_setup_body"
            iconCode: 0xF0469
            title: qsTr("New Zavro box found")
            text: qsTr("Set up your Zavro box now to get started.")
            HomeFilledButton {
                objectName: "home.community_setup_button"
                iconCode: 0xF040A
                text: qsTr("Set up now")
                onClicked: root.router.openRecorderSetup()
            }
        }
    }
    Repeater {
        parent: bodyArea
        model: root.cubit.body === HomeBody.BoxNeedsAuth ? 1 : 0
        HomeMessageBody {
            anchors.centerIn: parent
            width: parent ? parent.width : 0
            objectName: "home.box_needs_auth_body"
            iconCode: 0xF033E
            title: qsTr("Box found — admin login required")
            text: qsTr("This Zavro box doesn't know this account yet. Unlock with the admin password to manage recordings and cameras.")
            HomeFilledButton {
                objectName: "home.box_admin_login_button"
                iconCode: 0xF0342
                text: qsTr("Log in as admin")
                onClicked: root.cubit.signInAsBoxAdmin()
            }
        }
    }
    Repeater {
        parent: bodyArea
        model: root.cubit.body === HomeBody.ParkedAccount ? 1 : 0
        HomeMessageBody {
            anchors.centerIn: parent
            width: parent ? parent.width : 0
            objectName: "home.parked_account.body"
            iconCode: 0xF0167
            title: qsTr("Session expired")
            text: root.cubit.parkedAccountText
            HomeFilledButton {
                objectName: "home.parked_account.sign_in_button"
                text: qsTr("Sign in again")
                onClicked: root.cubit.signIn()
            }
            HomeTextButton {
                objectName: "home.parked_account.discard_button"
                tint: root.Theme.current.error
                text: qsTr("Discard changes")
                onClicked: root.cubit.discardParkedAccount()
            }
        }
    }
    Repeater {
        parent: bodyArea
        model: root.cubit.body === HomeBody.ProModeLogin ? 1 : 0
        HomeMessageBody {
            anchors.centerIn: parent
            width: parent ? parent.width : 0
            objectName: "home.pro_mode_login_body"
            iconCode: 0xF033E
            title: qsTr("Login required")
            text: qsTr("This Zavro box is in pro mode. Sign in with your account.")
            HomeFilledButton {
                objectName: "home.pro_mode_login_button"
                text: qsTr("Sign in with account")
                onClicked: root.cubit.signIn()
            }
        }
    }
    Repeater {
        parent: bodyArea
        model: root.cubit.body === HomeBody.PendingApproval ? 1 : 0
        HomeMessageBody {
            anchors.centerIn: parent
            width: parent ? parent.width : 0
            objectName: "home.pending_approval_body"
            iconCode: 0xF051F
            title: qsTr("Your approval was requested")
            text: qsTr("You will see team content and highlights after your coach approves you.")
            HomeTextButton {
                objectName: "home.pending_approval.my_profile_button"
                text: qsTr("My profile")
                onClicked: root.router.openMyProfile()
            }
        }
    }
    Repeater {
        parent: bodyArea
        model: root.cubit.body === HomeBody.InitialSync ? 1 : 0
        HomeMessageBody {
            anchors.centerIn: parent
            width: parent ? parent.width : 0
            objectName: "home.initial_sync_body"
            iconCode: 0xF0162
            busy: true
            busyKey: "home.no_entities_initial_sync_indicator"
            title: qsTr("Loading your games")
            text: qsTr("We're loading your clubs, teams, and games. This may take a moment.")
            SyncBootstrapProgressView {
                objectName: "home.initial_sync_progress"
                width: parent.width
                visible: root.cubit.hasSyncProgress
                sync: root.cubit.syncIndicator
            }
        }
    }
    Repeater {
        parent: bodyArea
        model: root.cubit.body === HomeBody.ChooseEntities ? 1 : 0
        HomeMessageBody {
            anchors.centerIn: parent
            width: parent ? parent.width : 0
            objectName: "home.choose_entities_body"
            iconCode: 0xF0849
            title: qsTr("Choose your teams")
            text: qsTr("You're connected to your Zavro box. Pick the teams you'd like to see on this device.")
            HomeFilledButton {
                objectName: "home.choose_entities_button"
                iconCode: 0xF0756
                text: qsTr("Choose teams")
                onClicked: root.cubit.chooseTeams()
            }
        }
    }
    Repeater {
        parent: bodyArea
        model: root.cubit.body === HomeBody.ForwardToEntity ? 1 : 0
        Item {
            anchors.centerIn: parent
            width: parent ? parent.width : 0
            implicitHeight: 96
            BusyIndicator {
                objectName: "home.forwarding_to_entity"
                anchors.centerIn: parent
                palette.text: root.Theme.current.primary
                palette.dark: root.Theme.current.primary
                running: root.visible && root.router.showsHome
            }
        }
    }
    Repeater {
        parent: bodyArea
        model: root.cubit.body === HomeBody.ConnectingToBox ? 1 : 0
        HomeMessageBody {
            anchors.centerIn: parent
            width: parent ? parent.width : 0
            objectName: "home.connecting_body"
            iconCode: 0xF0469
            busy: true
            busyKey: "home.no_entities_connecting_indicator"
            title: qsTr("Connecting to your Zavro Box")
            text: qsTr("Your games appear as soon as the box is found. Right after switching it on, this can take a moment.")
        }
    }
    Repeater {
        parent: bodyArea
        model: root.cubit.body === HomeBody.NoEntities ? 1 : 0
        HomeMessageBody {
            anchors.centerIn: parent
            width: parent ? parent.width : 0
            objectName: "home.no_entities_body"
            iconCode: 0xF04B8
            glow: true
            title: qsTr("No games yet")
            text: root.cubit.signedIn
                  ? qsTr("Connect to a Zavro box to see your games.")
                  : qsTr("Connect to a Zavro box or sign in to see your clubs and teams.")
            HomeFilledButton {
                objectName: "home.no_entities_sign_in_button"
                iconCode: 0xF0342
                visible: !root.cubit.signedIn
                text: qsTr("Sign in with account")
                onClicked: root.cubit.signIn()
            }
            HomeTextButton {
                objectName: "home.no_entities_invite_code_button"
                iconCode: 0xF0913
                text: qsTr("Enter invitation code")
                onClicked: root.cubit.enterInviteCode()
            }
        }
    }
}
