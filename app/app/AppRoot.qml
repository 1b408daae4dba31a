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
    // The routes of the settings area, shown by their own route views.
    readonly property var settingsRoutes: ["SettingsRoute", "SettingsAppearanceRoute",
        "SettingsNotificationsRoute", "SettingsDataRoute", "SettingsFeaturesRoute", "StorageRoute",
        "SettingsAboutRoute", "EntityManagementRoute"]
    readonly property AppRouterController router: root.app.router
    readonly property AppTheme theme: AppTheme {
        dark: root.app.dark
    }

    // The host window's title bar takes the app bar's colour of the current theme.
    readonly property bool dark: root.theme.dark
    onDarkChanged: root.app.titleBarSync.syncTheme(root.dark)
    Component.onCompleted: root.app.titleBarSync.syncTheme(root.dark)

    SplashGate {
        anchors.fill: parent
        gate: root.app.splash
        overlayColor: root.theme.splash

        Rectangle {
            anchors.fill: parent
            color: root.theme.vignetteOuter
            Behavior on color {
                ColorAnimation {
                    duration: root.theme.changeDuration
                }
            }
        }

        WireOutdatedGate {
            anchors.fill: parent
            gate: root.app.wireOutdatedGate
            accent: root.theme.primary
            scrim: root.theme.scrim

            // Every routed page lies under the notice stack.
            AppNoticeHost {
                anchors.fill: parent
                stack: root.app.notices
                theme: root.theme

                // The workspace of a scene container, a session through its gate, and the tag
                // vocabulary of a team or the user's private one. Repeaters of one as below:
                // from a Loader, Qt 6.4 refuses these bound components as well.
                Repeater {
                    model: !root.router.showsUnknownLocation
                           && root.router.routeName === "SceneContainerRoute" ? 1 : 0
                    WorkspaceRoute {
                        width: parent ? parent.width : 0
                        height: parent ? parent.height : 0
                        location: root.router.location
                        theme: root.theme
                    }
                }
                Repeater {
                    model: !root.router.showsUnknownLocation
                           && (root.router.routeName === "TagManagementRoute"
                               || root.router.routeName === "PrivateTagsRoute") ? 1 : 0
                    Item {
                        width: parent ? parent.width : 0
                        height: parent ? parent.height : 0
                        TagManagementPageHost {
                            id: tags
                            location: root.router.location
                        }
                        Repeater {
                            model: tags.cubit !== null ? 1 : 0
                            TagManagementPage {
                                width: parent ? parent.width : 0
                                height: parent ? parent.height : 0
                                cubit: tags.cubit
                                theme: root.theme
                            }
                        }
                    }
                }

                // The landing page, which forwards to the first team once there is one, and the
                // collections of a team. Repeaters of one rather than Loaders: Qt 6.4 refuses to
                // load this file's bound components from a Loader ("outside its creation
                // context").
                Repeater {
                    model: !root.router.showsUnknownLocation
                           && root.router.routeName === "HomeRoute" ? 1 : 0
                    HomeRouteView {
                        width: parent ? parent.width : 0
                        height: parent ? parent.height : 0
                        theme: root.theme
                        router: root.router
                        onBoxPageRequested: root.app.showBoxInfoPage()
                    }
                }
                Repeater {
                    model: !root.router.showsUnknownLocation
                           && root.router.routeName === "CollectionListRoute" ? 1 : 0
                    CollectionListRouteView {
                        width: parent ? parent.width : 0
                        height: parent ? parent.height : 0
                        location: root.router.location
                        theme: root.theme
                        router: root.router
                    }
                }

                // The scenes of the games against an opponent, opened only by its location.
                Repeater {
                    model: !root.router.showsUnknownLocation
                           && root.router.routeName === "OpponentRoute" ? 1 : 0
                    OpponentRouteView {
                        width: parent ? parent.width : 0
                        height: parent ? parent.height : 0
                        location: root.router.location
                        theme: root.theme
                        router: root.router
                    }
                }

                // The box set-up wizard, pushed from the box button and the home page.
                Repeater {
                    model: !root.router.showsUnknownLocation
                           && root.router.routeName === "RecorderSetupRoute" ? 1 : 0
                    RecorderSetupRouteView {
                        width: parent ? parent.width : 0
                        height: parent ? parent.height : 0
                        theme: root.theme
                        router: root.router
                    }
                }

                // A team's page: its sessions, collections and shared scenes.
                Repeater {
                    model: !root.router.showsUnknownLocation
                           && root.router.routeName === "EntityRoute" ? 1 : 0
                    EntityRouteView {
                        width: parent ? parent.width : 0
                        height: parent ? parent.height : 0
                        location: root.router.location
                        theme: root.theme
                        router: root.router
                    }
                }

                // Every incoming share link: it works the link out, then navigates on or shows
                // the scene's public preview or one message.
                Repeater {
                    model: !root.router.showsUnknownLocation
                           && root.router.routeName === "ShareLandingRoute" ? 1 : 0
                    ShareLandingRouteView {
                        width: parent ? parent.width : 0
                        height: parent ? parent.height : 0
                        location: root.router.location
                        theme: root.theme
                        router: root.router
                    }
                }

                // This run's log, from the about page.
                Repeater {
                    model: !root.router.showsUnknownLocation
                           && root.router.routeName === "LogInfoRoute" ? 1 : 0
                    LogInfoPage {
                        width: parent ? parent.width : 0
                        height: parent ? parent.height : 0
                        router: root.router
                    }
                }

                // A claim link's landing page, the user's roster slots and his highlights.
                Repeater {
                    model: !root.router.showsUnknownLocation
                           && root.router.routeName === "RosterClaimRoute" ? 1 : 0
                    RosterClaimRouteView {
                        width: parent ? parent.width : 0
                        height: parent ? parent.height : 0
                        location: root.router.location
                        theme: root.theme
                    }
                }
                Repeater {
                    model: !root.router.showsUnknownLocation
                           && root.router.routeName === "MyProfileRoute" ? 1 : 0
                    MyProfileRouteView {
                        width: parent ? parent.width : 0
                        height: parent ? parent.height : 0
                        theme: root.theme
                        router: root.router
                    }
                }
                Repeater {
                    model: !root.router.showsUnknownLocation
                           && root.router.routeName === "MyHighlightsRoute" ? 1 : 0
                    MyHighlightsRouteView {
                        width: parent ? parent.width : 0
                        height: parent ? parent.height : 0
                        location: root.router.location
                        theme: root.theme
                        router: root.router
                    }
                }

                // The legal documents: their list and one document.
                Repeater {
                    model: !root.router.showsUnknownLocation
                           && (root.router.routeName === "LegalDocumentsRoute"
                               || root.router.routeName === "LegalDocumentRoute") ? 1 : 0
                    LegalRouteView {
                        width: parent ? parent.width : 0
                        height: parent ? parent.height : 0
                        routeName: root.router.routeName
                        location: root.router.location
                        theme: root.theme
                        router: root.router
                    }
                }

                // The settings hub and its pages.
                Repeater {
                    model: !root.router.showsUnknownLocation
                           && root.settingsRoutes.indexOf(root.router.routeName) >= 0 ? 1 : 0
                    SettingsRouteView {
                        width: parent ? parent.width : 0
                        height: parent ? parent.height : 0
                        routeName: root.router.routeName
                        theme: root.theme
                        router: root.router
                    }
                }

                RoutePlaceholderPage {
                    anchors.fill: parent
                    visible: !root.router.showsUnknownLocation
                             && root.router.routeName !== "EntityRoute"
                             && root.router.routeName !== "SceneContainerRoute"
                             && root.router.routeName !== "TagManagementRoute"
                             && root.router.routeName !== "PrivateTagsRoute"
                             && root.router.routeName !== "HomeRoute"
                             && root.router.routeName !== "CollectionListRoute"
                             && root.router.routeName !== "OpponentRoute"
                             && root.router.routeName !== "ShareLandingRoute"
                             && root.router.routeName !== "RecorderSetupRoute"
                             && root.router.routeName !== "LegalDocumentsRoute"
                             && root.router.routeName !== "LogInfoRoute"
                             && root.router.routeName !== "LegalDocumentRoute"
                             && root.router.routeName !== "RosterClaimRoute"
                             && root.router.routeName !== "MyProfileRoute"
                             && root.router.routeName !== "MyHighlightsRoute"
                             && root.settingsRoutes.indexOf(root.router.routeName) < 0
                    background: Rectangle {
                        color: root.theme.vignetteInner
                    }
                    routeName: root.router.routeName
                    location: root.router.location
                    palette.windowText: root.theme.onSurface
                }

                // The box button sits in the app bar of the home and team pages.
                BoxStatusButton {
                    anchors.top: parent.top
                    anchors.right: parent.right
                    anchors.topMargin: 8
                    // It stands left of the user menu: after the team picker on the team page.
                    anchors.rightMargin: 12 + 40 + 12
                    visible: !root.router.showsUnknownLocation && !root.app.boxPageShown
                             && (root.router.routeName === "HomeRoute"
                                 || root.router.routeName === "EntityRoute")
                    bloc: root.app.boxBloc
                    theme: root.theme
                    onActivated: action => {
                        if (action === "box_page")
                            root.app.showBoxInfoPage();
                        else if (action === "setup")
                            root.router.push("/recorder-setup");
                        else if (action === "admin_sign_in")
                            adminSignIn.openForCurrentBox();
                    }
                }

                // The box page covers the routed page while it is open; a page pushed over it
                // takes it down until that page is popped. A Repeater of one rather than a
                // Loader: Qt 6.4 refuses to load this file's bound components from a Loader
                // ("outside its creation context").
                Item {
                    objectName: "box.page_host"
                    anchors.fill: parent
                    visible: root.app.boxPageShown
                    Repeater {
                        model: root.app.boxPageShown ? 1 : 0
                        BoxInfoPageHost {
                            width: parent ? parent.width : 0
                            height: parent ? parent.height : 0
                            theme: root.theme
                            onCloseRequested: root.app.closeBoxPage()
                        }
                    }
                }

                // Unknown locations show only a progress indicator, then fall back home once drawn.
                Item {
                    objectName: "routing.unknown_page"
                    anchors.fill: parent
                    visible: root.router.showsUnknownLocation
                    onVisibleChanged: if (visible) Qt.callLater(root.router.completeUnknownFallback)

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
        theme: root.theme
        router: root.router
    }
    FailureDialog {
        failures: root.app.failures
        theme: root.theme
    }
    AppMessageDialog {
        dialogs: root.app.dialogs
        theme: root.theme
    }
    // The release notes of a new version, once, over the first screen.
    WhatsNewDialogHost {
        id: whatsNew
    }
    Item {
        anchors.fill: parent
        Repeater {
            model: whatsNew.model !== null ? 1 : 0
            WhatsNewDialog {
                dialog: whatsNew.model
                language: root.app.language
                theme: root.theme
            }
        }
    }
    // The one admin sign-in of the window: the status button's, and the home page's through
    // the sign-in opener; a sign-in opens the box page.
    BoxAdminAuthDialog {
        id: adminSignIn
        anchors.fill: parent
        theme: root.theme
        servesRequests: true
        onSignedIn: root.app.showBoxInfoPage()
    }
}
