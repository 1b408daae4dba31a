/*
 * Builds the root object of the application for one QML engine, wires its parts from the service
 * locator and takes them down again. run() creates the App and stores it in an engine property,
 * from which of() and the QML factory create() read it back, so run() must come before the root
 * view loads. The constructor builds the parts in dependency order, since later ones take
 * pointers, streams or callbacks from earlier ones. Settings changes pass through applySettings()
 * to the translator and then to QML by signal. dispose() raises a flag, stops the parts and closes
 * the two state containers last.
 */
#include "app/app/app.h"

#include "app/app/app_bloc.h"
#include "app/app/app_pause_follower.h"
#include "app/app/app_routing.h"
#include "app/app/mac_title_bar_sync.h"
#include "app/app/root_notices.h"
#include "app/app/splash_gate.h"
#include "app/app/wire_outdated_gate.h"
#include "app/features/account/account_sheets.h"
#include "app/features/account/account_sheets_shell.h"
#include "app/features/box/box_page_controller.h"
#include "app/features/box/box_page_overlay.h"
#include "app/features/box/zavro_box_bloc.h"
#include "app/features/changelog/whats_new_coordinator.h"
#include "app/features/changelog/whats_new_dialog_model.h"
#include "app/features/changelog/whats_new_dialog_slot.h"
#include "app/features/membership/deep_link_follower.h"
#include "app/features/membership/highlight_push_notifier.h"
#include "app/features/recorder_entity_setup/recorder_entity_setup_sheet.h"
#include "app/routing/app_router_controller.h"
#include "app/routing/page_factory.h"
#include "app/shared/channels/method_channel.h"
#include "app/shared/channels/window_channel.h"
#include "app/shared/failures/app_message_dialogs.h"
#include "app/shared/failures/failure_presentation.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_inset_registry.h"
#include "app/shared/notices/app_notice_route_observer.h"
#include "app/shared/notices/app_notice_stack_model.h"
#include "app/shared/notices/root_view_localizations.h"
#include "app/shared/permissions/permission_context_provider.h"
#include "app/shared/services/app_log.h"
#include "app/shared/services/qml_remote_load_guard.h"
#include "app/shared/views/window_items.h"
#include "core/async/task_set.h"
#include "core/config/app_config.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "core/platform/key_value_store.h"
#include "core/stream/stream_combinators.h"
#include "data/repositories/account/parked_account_repository.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/reestablish_server_session_use_case.h"
#include "domain/features/account/watch_entity_memberships_use_case.h"
#include "domain/features/account/watch_membership_hint_use_case.h"
#include "domain/features/app_update/desktop_update_launcher.h"
#include "domain/features/box/expected_box_disconnect_notifier.h"
#include "domain/features/box/reestablish_box_connection_use_case.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "domain/features/entities/watch_entities_use_case.h"
#include "domain/features/inbox/share_inbox_refresh_loop.h"
#include "domain/features/media/media_server.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/roster/my_roster_slots_repository.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/sync/sync_manager.h"
#include "domain/features/sync/sync_use_cases.h"
#include "domain/notifications/notification_service.h"
#include "video_player/lifecycle/qt_app_lifecycle.h"

#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QQmlEngine>

#include <vector>

namespace zavro {

namespace {

// Links an engine to its App: run() writes the property and of() reads it, so both must use this
// one key.
constexpr const char *appProperty = "_zavroApp";

// Judges by how light the palette's window colour is. QColor lightness runs from 0 to 255 and the
// cut is in the middle: 30 counts as dark, 127 still does, 128 counts as light.
bool systemPrefersDark()
{
    // Qt 6.4 has no colour-scheme hint; the platform palette follows the system's appearance.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() < 128;
}

/// The services the App follows for its whole life besides those its state containers take;
/// each asked of the locator once, as the App starts.
struct AppServices
{
    std::shared_ptr<ParkedAccountRepository> parked;
    std::shared_ptr<ReestablishServerSessionUseCase> reestablishSession;
    std::shared_ptr<WhatsNewCoordinator> whatsNew;
    std::shared_ptr<DesktopUpdateLauncher> updateLauncher;
    std::shared_ptr<RecorderEntitySetupCoordinator> entitySetup;
    std::shared_ptr<WatchDizuvorareConnectionUseCase> cloudLink;
    std::shared_ptr<HighlightPushNotifier> highlights;
    std::shared_ptr<ShareInboxRefreshLoop> inbox;
    std::shared_ptr<SyncManager> sync;
};

AppServices appServicesFrom(ServiceLocator &locator)
{
    AppServices s;
    s.parked = locator.get<ParkedAccountRepository>();
    s.reestablishSession = locator.get<ReestablishServerSessionUseCase>();
    s.whatsNew = locator.get<WhatsNewCoordinator>();
    s.updateLauncher = locator.get<DesktopUpdateLauncher>();
    s.entitySetup = locator.get<RecorderEntitySetupCoordinator>();
    s.cloudLink = locator.get<WatchDizuvorareConnectionUseCase>();
    s.highlights = locator.get<HighlightPushNotifier>();
    s.inbox = locator.get<ShareInboxRefreshLoop>();
    s.sync = locator.get<SyncManager>();
    return s;
}

} // namespace

// The first three members are filled by position in the App constructor, so their order must match
// that list; the others are set in the constructor body. Members are destroyed from the bottom up,
// which matters for one that refers to another above it.
struct App::Parts
{
    ServiceLocator &locator;
    AppHostHooks hooks;
    AppServices services;
    std::shared_ptr<SettingsRepo> settings;
    std::unique_ptr<AppBloc> appBloc;
    // Shared with the locator as the box state source; closed with the App.
    std::shared_ptr<ZavroBoxBloc> boxBloc;
    std::unique_ptr<BoxAdminAuthController> adminSignIn;
    // Shared with the locator, where it stays registered after the App is gone.
    std::shared_ptr<PermissionContextProvider> permissionContextProvider;
    std::unique_ptr<AppRouting> routing;
    std::unique_ptr<BoxPageOverlay> boxPage;
    std::unique_ptr<PageFactory> pages;
    std::unique_ptr<SplashGate> splash;
    std::unique_ptr<WireOutdatedGate> wireOutdatedGate;
    // Declared before the title bar sync, which refers to it, so that it is destroyed after it.
    // Null when the host supplies its own channels.
    std::unique_ptr<MethodChannel> ownWindowChannel;
    std::unique_ptr<MacTitleBarSync> titleBarSync;
    std::shared_ptr<AppNoticeCenter> noticeCenter;
    std::shared_ptr<RootViewLocalizations> rootView;
    std::shared_ptr<FailurePresentation> failures;
    std::shared_ptr<AppMessageDialogs> dialogs;
    std::shared_ptr<AppNoticeInsetRegistry> insets;
    std::unique_ptr<AppNoticeStackModel> noticeStack;
    std::unique_ptr<AppNoticeRouteObserver> noticeRoutes;
    // The engine's translator; the engine owns it and outlives the App.
    QPointer<AppTranslator> translator;
    Subscription settingsSubscription;
    // Shared so that an update action left in the notice centre can tell that the App is gone.
    std::shared_ptr<TaskSet> tasks = std::make_shared<TaskSet>();
    std::unique_ptr<AccountSheetsShell> accountSheets;
    std::unique_ptr<DeepLinkFollower> links;
    std::unique_ptr<RootNotices> notices;
    // Shows the team set-up sheet of a connected box for the coordinator's offers.
    std::unique_ptr<RecorderEntitySetupShell> entitySetupShell;
    std::unique_ptr<WhatsNewDialogSlot> whatsNew;
    std::unique_ptr<AppPauseFollower> pauses;
    // Turned on at the start of dispose() and never turned off; calls that would open a page or
    // start the update flow test it.
    bool disposed = false;
};

// Order counts here: the constructor leaves the translator unset, so the language can be applied
// only once the engine's translator is known, and the notices that need that language come after
// it.
App *App::run(QQmlEngine &engine, ServiceLocator &locator, AppHostHooks hooks)
{
    auto *app = new App(locator, std::move(hooks));
    app->setParent(&engine);
    // The views show pictures of the App's own cloud; the host's guard refuses every other load.
    if (auto *guard = QmlRemoteLoadGuard::of(engine))
        guard->allowOrigins(cloudPictureOrigins(*locator.get<AppConfig>()));
    engine.setProperty(appProperty, QVariant::fromValue<QObject *>(app));
    app->m_parts->boxPage->attachEngine(engine);
    app->m_parts->translator = &AppTranslator::of(engine);
    // The constructor read the settings while the translator was still null, so the first choice
    // of language happens here.
    app->applyLanguage();
    // The root view is about to load: from here on notices raised elsewhere speak its language.
    app->m_parts->rootView->attach([translator = app->m_parts->translator] {
        return translator ? &translator->localizations() : nullptr;
    });
    app->showSecretsNotKeptNoticeOnce();
    // The first page counts as the first route change: notifications may show from here on, now
    // that they find the root view's language (before, a notice raised at start-up was lost).
    app->m_parts->appBloc->add(
        RouteUpdated{app->m_parts->routing->controller().location().toStdString()});
    return app;
}

// An engine without an App has no such property: the invalid variant converts to a null pointer
// and the cast passes it on, so the caller gets null rather than an error.
App *App::of(QQmlEngine &engine)
{
    return qobject_cast<App *>(engine.property(appProperty).value<QObject *>());
}

// Called by the QML engine when it needs the singleton. It builds nothing but hands out the App
// that run() attached, so C++ and QML work on the same object.
App *App::create(QQmlEngine *qmlEngine, QJSEngine *)
{
    if (!qmlEngine)
        return nullptr;
    App *app = of(*qmlEngine);
    if (!app) {
        // The root view needs the App's services; a host that loads it first has a wiring fault.
        appLog().error("The root view was loaded before the App was run");
        qmlEngine->throwError(QStringLiteral("App.run must come before the root view loads"));
        return nullptr;
    }
    // The engine must not delete the App through the singleton; it is the engine's child.
    QQmlEngine::setObjectOwnership(app, QQmlEngine::CppOwnership);
    return app;
}

// Routing needs the app bloc and the route observer, the box page and the account sheets need the
// router, and the page factory needs the sheets. Moving a block up can hand a part a null pointer
// or an empty callback. The settings subscription comes last, when what its callback touches
// exists.
App::App(ServiceLocator &locator, AppHostHooks hooks)
    : m_parts(std::make_unique<Parts>(Parts{locator, std::move(hooks), appServicesFrom(locator)}))
{
    auto &p = *m_parts;
    const auto &s = p.services;
    auto timers = p.hooks.timers ? p.hooks.timers : qtTimerSource();
    // Every service is registered by now; a missing one fails here with its name.
    auto discovery = locator.get<WatchBoxDiscoveryStatusUseCase>();
    auto authStates = locator.get<AuthStateRepository>();
    auto entities = locator.get<WatchEntitiesUseCase>();
    const auto &sync = s.sync;
    p.settings = locator.get<SettingsRepo>();
    p.noticeCenter = locator.get<AppNoticeCenter>();
    p.rootView = locator.get<RootViewLocalizations>();
    p.failures = locator.get<FailurePresentation>();
    p.dialogs = locator.get<AppMessageDialogs>();
    p.insets = locator.get<AppNoticeInsetRegistry>();
    p.noticeRoutes = std::make_unique<AppNoticeRouteObserver>();
    p.noticeStack = std::make_unique<AppNoticeStackModel>(p.noticeCenter.get(), p.insets.get(),
                                                          p.noticeRoutes.get());

    p.appBloc = std::make_unique<AppBloc>(AppBlocServices{
        authStates,
        locator.get<ExpectedBoxDisconnectNotifier>(),
        locator.get<MediaServer>(),
        locator.get<KeyValueStore>(),
        locator.get<NotificationService>(),
        locator.get<OnlineStateRepository>(),
        locator.get<ReestablishBoxConnectionUseCase>(),
        [reestablish = s.reestablishSession] { return reestablish; },
        sync,
        entities,
        discovery,
        timers,
        // The video players follow the App's windows through the engine's lifecycle.
        [lifecycle = locator.get<QtAppLifecycle>()](bool hidden) {
            lifecycle->setWindowsHidden(hidden);
        },
    });

    p.boxBloc = std::make_shared<ZavroBoxBloc>(ZavroBoxBloc::servicesFrom(locator));
    // The bloc is made without a parent argument, and QML may take ownership of a parentless
    // object that a method call returns. Pinning it to C++ leaves its lifetime to the shared
    // pointers alone.
    QQmlEngine::setObjectOwnership(static_cast<QObject *>(p.boxBloc.get()),
                                   QQmlEngine::CppOwnership);
    locator.registerSingleton<ZavroBoxStateSource>(p.boxBloc);
    {
        auto signIn = BoxAdminAuthController::servicesFrom(locator, p.boxBloc.get());
        signIn.requests = locator.get<BoxAdminSignInOpener>();
        p.adminSignIn = std::make_unique<BoxAdminAuthController>(std::move(signIn));
        QQmlEngine::setObjectOwnership(p.adminSignIn.get(), QQmlEngine::CppOwnership);
    }

    p.permissionContextProvider =
        std::make_shared<PermissionContextProvider>(PermissionContextProvider::Inputs{
            authStates,
            locator.get<MyRosterSlotsRepository>(),
            p.settings,
            discovery,
            entities,
            locator.get<WatchMembershipHintUseCase>(),
            locator.get<WatchEntityMembershipsUseCase>(),
        });
    registerPermissionContextProvider(locator, p.permissionContextProvider);

    p.routing = std::make_unique<AppRouting>(*p.appBloc, s.parked, *discovery, *p.noticeRoutes);
    auto &router = p.routing->controller();
    p.boxPage = std::make_unique<BoxPageOverlay>(locator, p.boxBloc, timers, router);
    // The App passes the overlay's signals on as its own, because the QML properties boxPageOpen,
    // boxPageShown and boxPage notify through the App.
    connect(p.boxPage.get(), &BoxPageOverlay::changed, this, &App::boxPageChanged);
    connect(p.boxPage.get(), &BoxPageOverlay::pageReplaced, this, &App::boxPageReplaced);

    p.whatsNew = std::make_unique<WhatsNewDialogSlot>(locator.get<WhatsNewPresenter>());
    connect(p.whatsNew.get(), &WhatsNewDialogSlot::dialogChanged, this,
            &App::whatsNewDialogChanged);

    // The running state comes in two forms: a callback that can be asked at any moment, and the
    // state stream turned into true or false. The callback holds a raw pointer to the app bloc, so
    // the gate is disposed before the bloc closes.
    p.splash = std::make_unique<SplashGate>(SplashGate::Inputs{
        discovery->call(),
        [bloc = p.appBloc.get()] { return bloc->running(); },
        map(p.appBloc->states(), [](const AppState &state) { return isAppRunning(state); }),
        p.hooks.releaseFirstFrame,
        [coordinator = s.whatsNew] { return markWhatsNewEntryReady(coordinator); },
        timers,
    });

    // Without a host of its own the update action goes to the registered launcher.
    if (!p.hooks.openUpdateFlow) {
        // The weak pointer keeps a copy of this action, say in a notice, from prolonging the life
        // of the task set. Once the App has released the set, the lock fails and the action does
        // nothing.
        p.hooks.openUpdateFlow = [launcher = s.updateLauncher, tasks = std::weak_ptr(p.tasks)] {
            if (const auto alive = tasks.lock())
                alive->start(openAppUpdateFlow(launcher));
        };
    }
    p.accountSheets = std::make_unique<AccountSheetsShell>(
        locator, [this] { return language().toStdString(); }, router);
    // Decided only after the sheets exist, because they supply the default; the root notices take
    // the result further down.
    if (!p.hooks.openSignIn)
        p.hooks.openSignIn = p.accountSheets->openSignIn();
    p.pages = std::make_unique<PageFactory>(PageFactory::Inputs{locator, &router, p.appBloc.get(),
                                                                timers, p.accountSheets->sheets(),
                                                                [this] { return language(); },
                                                                [self = QPointer<App>(this)] {
                                                                    if (self)
                                                                        self->openUpdateFlow();
                                                                }});
    // The team set-up sheet of a connected box, for the coordinator's offers.
    // The engine is the App's parent, set once the App runs: looked up at each offer.
    p.entitySetupShell = std::make_unique<RecorderEntitySetupShell>(
        s.entitySetup, [self = QPointer<App>(this)](RecorderEntitySetupTrigger trigger) {
            // With the App gone, or before run() has set its parent, the engine is null, and then
            // the sheet function gets null for the window content too.
            auto *engine = self ? qobject_cast<QQmlEngine *>(self->parent()) : nullptr;
            const bool dark = self && self->dark();
            return showRecorderEntitySetupSheet(engine, engine ? windowContentOf(engine) : nullptr,
                                                std::move(trigger), dark);
        });

    // Receives the update callback as it stands now, so it has to come after the block that fills
    // in a missing one.
    p.wireOutdatedGate =
        std::make_unique<WireOutdatedGate>(s.cloudLink->call(), p.hooks.openUpdateFlow);

    MethodChannel *windowChannel = nullptr;
    if (p.hooks.channels) {
        windowChannel = &p.hooks.channels->channel(WindowChannel::name);
    } else {
        // Without a host nobody answers; the App still runs.
        p.ownWindowChannel = std::make_unique<MethodChannel>(WindowChannel::name);
        windowChannel = p.ownWindowChannel.get();
    }
    p.titleBarSync = std::make_unique<MacTitleBarSync>(*windowChannel);

    p.pauses = std::make_unique<AppPauseFollower>(locator, *p.appBloc, p.hooks.provided.diagnostics,
                                                  timers, p.tasks);
    p.links = std::make_unique<DeepLinkFollower>(locator, p.hooks.provided.links, router,
                                                 *p.accountSheets, p.tasks);
    p.notices = std::make_unique<RootNotices>(
        locator, router, RootNotices::Actions{p.hooks.openSignIn, p.hooks.openUpdateFlow}, p.tasks);
    // A tagged scene's notice opens the highlights through this root view's router.
    s.highlights->setNavigator([parts = m_parts.get()](std::string location) {
        // The captured pointer to the parts is raw: dispose() replaces this navigator with an
        // empty one before they are destroyed, and the flag turns away a call that arrives while
        // the teardown is under way.
        if (!parts->disposed)
            parts->routing->controller().go(QString::fromStdString(location));
    });
    // The shares in the inbox are followed while the window is shown.
    s.inbox->start();

    // Taken before the subscription starts, so that applySettings() has something to compare with:
    // a delivery equal to this value ends there without a signal.
    m_settings = p.settings->current();
    // The callback captures this, so dispose() has to cancel the subscription. A language
    // delivered before run() has set the translator is only stored, and run() applies it.
    p.settingsSubscription =
        p.settings->watch().listen([this](const AppSettings &s) { applySettings(s); });
    appLog().info("App started at " + p.routing->firstLocation());
}

App::~App()
{
    // Does nothing after an earlier dispose(). It runs in the destructor body because the parts
    // are still whole there; the members are released afterwards.
    dispose();
}

AppBloc *App::appBloc() const
{
    return m_parts->appBloc.get();
}
AppRouterController *App::router() const
{
    return &m_parts->routing->controller();
}

PageFactory *App::pages() const
{
    return m_parts->pages.get();
}

ServiceLocator &App::locator() const
{
    return m_parts->locator;
}
std::shared_ptr<TimerSource> App::timers() const
{
    return m_parts->hooks.timers ? m_parts->hooks.timers : qtTimerSource();
}
SplashGate *App::splash() const
{
    return m_parts->splash.get();
}
WireOutdatedGate *App::wireOutdatedGate() const
{
    return m_parts->wireOutdatedGate.get();
}
MacTitleBarSync *App::titleBarSync() const
{
    return m_parts->titleBarSync.get();
}

AppNoticeStackModel *App::notices() const
{
    return m_parts->noticeStack.get();
}
FailurePresentation *App::failures() const
{
    return m_parts->failures.get();
}
AppNoticeInsetRegistry *App::noticeInsets() const
{
    return m_parts->insets.get();
}
AppMessageDialogs *App::dialogs() const
{
    return m_parts->dialogs.get();
}
ZavroBoxBloc *App::boxBloc() const
{
    return m_parts->boxBloc.get();
}

bool App::boxPageOpen() const
{
    return m_parts->boxPage->isOpen();
}

bool App::boxPageShown() const
{
    return m_parts->boxPage->isShown();
}

WhatsNewDialogModel *App::whatsNewDialog() const
{
    return m_parts->whatsNew->dialog();
}

// Ignored once the App is disposed. Both steps run on each call, so a second call while the page
// is open asks the box for its facts again.
void App::showBoxInfoPage()
{
    if (m_parts->disposed)
        return;
    m_parts->boxBloc->requestInfo();
    m_parts->boxPage->show();
}

void App::closeBoxPage()
{
    m_parts->boxPage->close();
}

BoxPageController *App::boxPage() const
{
    return m_parts->boxPage->page();
}

BoxAdminAuthController *App::adminSignIn() const
{
    return m_parts->adminSignIn.get();
}

void App::openUpdateFlow()
{
    if (!m_parts->disposed && m_parts->hooks.openUpdateFlow)
        m_parts->hooks.openUpdateFlow();
}

AppNoticeRouteObserver &App::noticeRouteObserver() const
{
    return *m_parts->noticeRoutes;
}

void App::showSessionExpiredNotice(std::optional<std::int64_t> parkedChanges)
{
    m_parts->notices->showSessionExpiredNotice(parkedChanges);
}

void App::showUpdateAvailableNotice(const std::string &version)
{
    m_parts->notices->showUpdateAvailableNotice(version);
}

void App::showSecretsNotKeptNoticeOnce()
{
    m_parts->notices->showSecretsNotKeptNoticeOnce();
}

bool App::dark() const
{
    switch (m_settings.themeMode) {
    case ThemeMode::Dark: return true;
    case ThemeMode::Light: return false;
    case ThemeMode::System: return systemPrefersDark();
    }
    return false;
}

// Receives the values of the settings stream. A change from Light to Dark, say, leaves the
// translator alone but still emits the signal; an unchanged value does neither.
void App::applySettings(const AppSettings &settings)
{
    if (settings == m_settings)
        return;
    const bool languageChanged = settings.language != m_settings.language;
    // applyLanguage() reads the language from this member, so the new settings must be in place
    // first. The comparison above needs the old ones and therefore comes before.
    m_settings = settings;
    if (languageChanged)
        applyLanguage();
    // Emitted last, so that bindings on dark and language that are read again find the new
    // settings, with the translator already switched.
    Q_EMIT settingsChanged();
}

void App::applyLanguage()
{
    // Null until run() sets it, and null again should the engine delete its translator, since a
    // QPointer clears itself.
    if (!m_parts->translator)
        return;
    // A language the App has no catalogue for keeps the one in use; the setting is the user's.
    const std::string language{appLanguageCode(m_settings.language)};
    // On failure m_settings is left as it is, so language() goes on reporting the user's choice
    // while the translator keeps its former catalogue.
    if (const auto applied = m_parts->translator->setLanguage(language); !applied)
        appLog().warning("The language " + language +
                         " has no catalogue: " + applied.failure().toString());
    else
        appLog().info("The App speaks " + language);
}

void App::windowHidden()
{
    m_parts->pauses->windowHidden();
}

void App::windowShown()
{
    m_parts->pauses->windowShown();
}

AccountSheets *App::accountSheets() const
{
    return m_parts->accountSheets->sheets();
}

// Stops the parts but keeps them allocated until the destructor, apart from the entity set-up
// shell, so the accessors still return their objects afterwards. A second call returns at once.
void App::dispose()
{
    auto &p = *m_parts;
    if (p.disposed)
        return;
    // Set before the first step, so that a request for the box page or the update flow that the
    // teardown itself sets off is refused.
    p.disposed = true;
    p.routing->dispose();
    p.boxPage->dispose();
    p.entitySetupShell.reset();
    p.whatsNew->dispose();
    p.notices->dispose();
    p.links->dispose();
    p.accountSheets->dispose();
    p.tasks->close();
    // The highlights service is shared with the locator and can outlive the App, so the navigator
    // with its raw pointer has to be taken out.
    p.services.highlights->setNavigator({});
    p.rootView->detach();
    p.pauses->dispose();
    p.settingsSubscription.cancel();
    p.splash->dispose();
    p.wireOutdatedGate->dispose();
    // The registrations of the provider stay in the locator; its context simply stops changing.
    p.permissionContextProvider->close();
    // The state containers close last, after the routing, the box page and the gates that were
    // built on them have been disposed.
    p.boxBloc->close();
    p.appBloc->close();
}

} // namespace zavro

#include "moc_app.cpp"
