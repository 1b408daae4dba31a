pragma ComponentBehavior: Bound
import QtQuick
import QtQuick.Controls
import Zavro

// The App's root item inside the host's main window: the routed page under the notice stack
// inside the wire-outdated gate, all under the splash gate; the failure dialog above them.
Item {
    id: root
    objectName: "app.root"

    readonly property App app: App
    readonly property AppRouterController router: root.app.router
    Theme.current: AppTheme {
        dark: root.app.dark
    }

    // The host window's title bar takes the app bar's colour of the current theme.
    readonly property bool dark: root.Theme.current.dark
    onDarkChanged: root.app.titleBarSync.syncTheme(root.dark)
    Component.onCompleted: root.app.titleBarSync.syncTheme(root.dark)

    // The desktop's back gestures (Escape, the Back key sequence, a mouse's back button) close
    // the box page or go back one page. The workspace answers them itself: it asks its guard
    // first, and two shortcuts of one key would cancel each other.
    readonly property bool backGestures: !root.router.pageHandlesBack
                                         && (root.app.boxPageShown || root.router.canGoBack)
    function goBack() {
        if (root.app.boxPageShown)
            root.app.closeBoxPage();
        else
            root.router.pop();
    }
    Shortcut {
        // Qt 6.4's linter does not know QtQuick's StandardKey.
        sequences: ["Escape", StandardKey.Back] // qmllint disable unqualified
        enabled: root.backGestures
        onActivated: root.goBack()
    }
    TapHandler {
        acceptedButtons: Qt.BackButton
        enabled: root.backGestures
        onTapped: root.goBack()
    }

    SplashGate {
        anchors.fill: parent
        gate: root.app.splash
        overlayColor: root.Theme.current.splash

        Rectangle {
            anchors.fill: parent
            color: root.Theme.current.vignetteOuter
            Behavior on color {
                ColorAnimation {
                    duration: root.Theme.current.changeDuration
                }
            }
        }

        WireOutdatedGate {
            anchors.fill: parent
            gate: root.app.wireOutdatedGate
            accent: root.Theme.current.primary
            scrim: root.Theme.current.scrim

            // Every routed page lies under the notice stack.
            AppNoticeHost {
                anchors.fill: parent
                stack: root.app.notices

                // The page of the router's top route, built with its containers by the App's
                // page factory.
                RoutedPageSlot {
                    id: pages
                    objectName: "routing.page_slot"
                    anchors.fill: parent
                    factory: root.app.pages
                    router: root.router
                    onBoxPageRequested: root.app.showBoxInfoPage()
                }

                // The box button sits in the app bar of the home and team pages.
                BoxStatusButton {
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.topMargin: 8
                    // It stands left of the user menu: after the team picker on the team page.
                    anchors.rightMargin: 12 + 40 + 12
                    visible: pages.showsBoxButton && !root.app.boxPageShown
                    bloc: root.app.boxBloc
                    onActivated: action => {
                        if (action === ZavroBoxBloc.OpenBoxPage)
                            root.app.showBoxInfoPage();
                        else if (action === ZavroBoxBloc.OpenSetup)
                            root.router.openRecorderSetup();
                        else if (action === ZavroBoxBloc.AdminSignIn)
                            adminSignIn.openForCurrentBox();
                    }
                }

                // The box page covers the routed page while it is open; a page pushed over it
                // takes it down until that page is popped. The App builds its container while it
                // is shown. A Repeater of one rather than a Loader: Qt 6.4 refuses to load this
                // file's bound components from a Loader ("outside its creation context"); over
                // the container itself, so a page that goes keeps the container it was built
                // with until it is deleted.
                Item {
                    objectName: "box.page_host"
                    anchors.fill: parent
                    visible: root.app.boxPageShown
                    Repeater {
                        model: root.app.boxPage !== null ? [root.app.boxPage] : []
                        BoxInfoPage {
                            id: boxPage
                            required property BoxPageController modelData
                            width: parent ? parent.width : 0
                            height: parent ? parent.height : 0
                            controller: boxPage.modelData
                            onBackRequested: root.app.closeBoxPage()
                            onAppUpdateRequested: root.app.openUpdateFlow()
                        }
                    }
                }

                // Unknown locations show only a progress indicator, then fall back home once drawn.
                Item {
                    objectName: "routing.unknown_page"
                    anchors.fill: parent
                    visible: root.router.showsUnknownLocation
                    // Qt 6.4's linter takes Qt.callLater for a property that may not be a method.
                    onVisibleChanged: if (visible) Qt.callLater(root.router.completeUnknownFallback) // qmllint disable type

                    BusyIndicator {
                        anchors.centerIn: parent
                    }
                }
            }
        }
    }

    AccountSheetsLayer {
        anchors.fill: parent
        sheets: root.app.accountSheets
        router: root.router
    }
    FailureDialog {
        failures: root.app.failures
    }
    AppMessageDialog {
        dialogs: root.app.dialogs
    }
    // The release notes of a new version, once, over the first screen, while the App holds the
    // dialog's model.
    Item {
        id: whatsNewLayer
        anchors.fill: parent
        Repeater {
            model: root.app.whatsNewDialog !== null ? 1 : 0
            // A dialog is no item: it lies in one, which the Repeater can hold.
            Item {
                width: whatsNewLayer.width
                height: whatsNewLayer.height
                WhatsNewDialog {
                    dialog: root.app.whatsNewDialog
                    language: root.app.language
                }
            }
        }
    }
    // The one admin sign-in of the window: the status button's, and the home page's through
    // the sign-in opener; a sign-in opens the box page.
    BoxAdminAuthDialog {
        id: adminSignIn
        anchors.fill: parent
        controller: root.app.adminSignIn
        onSignedIn: root.app.showBoxInfoPage()
    }
}
