#include "app/app/app.h"

#include "app/app/app_bloc.h"
#include "app/app/app_notice_texts.h"
#include "app/app/desktop_lifecycle.h"
#include "app/app/mac_title_bar_sync.h"
#include "app/app/splash_gate.h"
#include "app/app/wire_outdated_gate.h"
#include "app/di/shell_registration.h"
#include "app/features/box/box_page_controller.h"
#include "app/features/box/box_page_route.h"
#include "app/features/box/zavro_box_bloc.h"
#include "app/features/changelog/whats_new_coordinator.h"
#include "app/features/changelog/whats_new_dialog_model.h"
#include "app/features/login/account_sheet_opener.h"
#include "app/features/login/account_sheets.h"
#include "app/features/login/parked_account_dialogs.h"
#include "app/features/membership/highlight_push_notifier.h"
#include "app/features/membership/invitation_deep_link_coordinator.h"
#include "app/features/membership/membership_refresh_coordinator.h"
#include "app/features/recorder_entity_setup/recorder_entity_setup_sheet.h"
#include "app/features/sharing/share_token_beacon.h"
#include "app/routing/app_router.h"
#include "app/routing/app_router_controller.h"
#include "app/routing/page_factory.h"
#include "app/routing/route_redirect.h"
#include "app/shared/channels/method_channel.h"
#include "app/shared/channels/window_channel.h"
#include "app/shared/failures/app_message_dialogs.h"
#include "app/shared/failures/failure_presentation.h"
#include "app/shared/l10n/app_localizations.h"
#include "app/shared/l10n/app_translator.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_inset_registry.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/notices/app_notice_publishers.h"
#include "app/shared/notices/app_notice_route_observer.h"
#include "app/shared/notices/app_notice_stack_model.h"
#include "app/shared/notices/budget_exceeded_notifier.h"
#include "app/shared/notices/root_view_localizations.h"
#include "app/shared/notices/storage_budget_notice_acknowledgement_store.h"
#include "app/shared/permissions/permission_context_provider.h"
#include "app/shared/services/deep_link_service.h"
#include "app/shared/services/desktop_diagnostics.h"
#include "app/shared/services/qml_remote_load_guard.h"
#include "app/shared/views/downloads/storage_full_sheet_view.h"
#include "core/async/task_set.h"
#include "core/config/app_config.h"
#include "core/config/base_globals.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "core/platform/key_value_store.h"
#include "core/platform/secure_store.h"
#include "core/stream/stream_combinators.h"
#include "core/stream/stream_value_listenable.h"
#include "data/repositories/authentication/parked_account_repository.h"
#include "data/services/remote/http_client.h"
#include "data/services/remote/zavro_server_connection.h"
#include "domain/features/account/account_session_use_cases.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/keycloak_auth_service.h"
#include "domain/features/account/reestablish_server_session_use_case.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/account/session_expired_notifier.h"
#include "domain/features/account/watch_entity_memberships_use_case.h"
#include "domain/features/account/watch_membership_hint_use_case.h"
#include "domain/features/app_update/app_update_watcher.h"
#include "domain/features/app_update/desktop_update_launcher.h"
#include "domain/features/box/box_use_cases.h"
#include "domain/features/box/expected_box_disconnect_notifier.h"
#include "domain/features/box/reestablish_box_connection_use_case.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "domain/features/downloads/storage_budget_repository.h"
#include "domain/features/entities/watch_entities_use_case.h"
#include "domain/features/inbox/share_inbox_refresh_loop.h"
#include "domain/features/media/media_server.h"
#include "domain/features/online/online_state_repository.h"
#include "domain/features/roster/my_roster_slots_repository.h"
#include "domain/features/sessions/services/pending_session_deletions.h"
#include "domain/features/sessions/use_cases/session_deletion_use_cases.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/sync/rejected_local_changes_repository.h"
#include "domain/features/sync/sync_manager.h"
#include "domain/features/sync/sync_use_cases.h"
#include "domain/notifications/notification_service.h"
#include "video_player/lifecycle/qt_app_lifecycle.h"

#include <QCoro/QCoroFuture>
#include <QFuture>
#include <QGuiApplication>
#include <QPalette>
#include <QPointer>
#include <QPromise>
#include <QQmlEngine>
#include <QQuickItem>
#include <QQuickWindow>

#include <vector>

namespace zavro {

namespace {

constexpr const char *appProperty = "_zavroApp";
constexpr const char *sessionExpiredNoticeId = "session-expired";
constexpr const char *sessionExpiredActionKey = "app-notice-session-expired.action";
constexpr const char *updateNoticeId = "app-update";
constexpr std::chrono::milliseconds updateNoticeDuration{8000};
constexpr const char *secretsNotKeptNoticeId = "secrets-not-kept";
// Set once the user was told that this device keeps no sign-in across restarts.
constexpr const char *secretsNotKeptShownKey = "secrets_not_kept_notice_shown";

/// The visible window that shows this engine's pages.
QQuickItem *windowContentOf(QQmlEngine *engine)
{
    for (auto *window : QGuiApplication::topLevelWindows()) {
        auto *quick = qobject_cast<QQuickWindow *>(window);
        if (!quick || !quick->isVisible())
            continue;
        for (auto *child : quick->contentItem()->childItems())
            if (qmlEngine(child) == engine)
                return quick->contentItem();
    }
    return nullptr;
}

/// The outermost item of this engine's window that shows `container` as its `controller`: the
/// page before the parts of it that show the same container.
QQuickItem *viewOf(QQmlEngine *engine, const QObject *container)
{
    auto *content = engine ? windowContentOf(engine) : nullptr;
    if (!content)
        return nullptr;
    std::vector<QQuickItem *> level{content};
    while (!level.empty()) {
        std::vector<QQuickItem *> next;
        for (auto *item : level) {
            if (item->property("controller").value<QObject *>() == container)
                return item;
            const auto children = item->childItems();
            next.insert(next.end(), children.begin(), children.end());
        }
        level = std::move(next);
    }
    return nullptr;
}

const ZavroLogger &appLog()
{
    static const ZavroLogger log{"App"};
    return log;
}

RedirectAppState redirectStateOf(const AppState &state)
{
    RedirectAppState redirect;
    if (const auto *running = std::get_if<AppRunning>(&state)) {
        redirect.phase = RedirectAppState::Phase::Running;
        redirect.signedIn = running->authState.has_value();
        for (const auto &entity : running->entities)
            redirect.entityIds.push_back(entity.id);
    } else if (std::holds_alternative<AppError>(state)) {
        redirect.phase = RedirectAppState::Phase::Error;
    }
    return redirect;
}

bool isProBox(const std::optional<BoxDiscoveryStatus> &status)
{
    if (!status)
        return false;
    if (const auto *connected = std::get_if<BoxDiscoveryConnected>(&*status))
        return connected->mode == RecorderMode::Pro;
    if (const auto *needsAuth = std::get_if<BoxDiscoveryNeedsAuth>(&*status))
        return needsAuth->mode == RecorderMode::Pro;
    return false;
}

// A new token carries the memberships the cloud knows now.
QCoro::Task<> refreshMembershipOf(std::shared_ptr<MembershipRefreshCoordinator> coordinator)
{
    auto refreshing = coordinator->refreshImmediately("invitation_accepted");
    co_await std::move(refreshing);
}

bool systemPrefersDark()
{
    // Qt 6.4 has no colour-scheme hint; the platform palette follows the system's appearance.
    const QColor window = QGuiApplication::palette().color(QPalette::Window);
    return window.lightness() < 128;
}

// The parked account is read afresh: the session's end may just have parked it.
QCoro::Task<> announceSessionExpired(QPointer<App> app,
                                     std::shared_ptr<ParkedAccountRepository> parked)
{
    std::optional<std::int64_t> parkedChanges;
    auto reading = parked->refresh();
    const auto account = co_await std::move(reading);
    if (account)
        parkedChanges = account->unsyncedChanges;
    if (app)
        app->showSessionExpiredNotice(parkedChanges);
}

/// Ends once no session deletion is scheduled or being written.
QCoro::Task<> noDeletionPending(std::shared_ptr<PendingSessionDeletions> pending)
{
    struct Wait
    {
        QPromise<void> promise;
        bool done = false;
        void finish()
        {
            if (done)
                return;
            done = true;
            promise.finish();
        }
    };
    auto wait = std::make_shared<Wait>();
    wait->promise.start();
    QFuture<void> future = wait->promise.future();
    std::weak_ptr<Wait> weak = wait;
    auto finish = [weak] {
        if (const auto w = weak.lock())
            w->finish();
    };
    // The stream replays the current set: an empty one ends the wait at once.
    Subscription subscription = pending->watchPending().listen(
        [finish](const std::set<std::string> &ids) {
            if (ids.empty())
                finish();
        },
        [finish](std::exception_ptr) { finish(); }, finish);
    co_await future;
    subscription.cancel();
}

// A session deleted just before the App closes stays deleted: its countdown is cut short and the
// exit waits for the tombstone.
QCoro::Task<> commitDeletionsBeforeExit(std::shared_ptr<CommitSessionDeletionsUseCase> commit,
                                        std::shared_ptr<PendingSessionDeletions> pending)
{
    auto committing = commit->call(std::nullopt);
    const auto committed = co_await std::move(committing);
    if (!committed)
        appLog().warning("Scheduled session deletions were not committed at exit",
                         committed.failure());
    // Deletions the window's hiding started are still being written.
    co_await noDeletionPending(std::move(pending));
}

QCoro::Task<> flushLogBeforeExit(std::shared_ptr<DesktopDiagnostics> diagnostics)
{
    if (diagnostics)
        co_await diagnostics->exitRequested();
}

/// The services the App follows for its whole life besides those its state containers take;
/// each asked of the locator once, as the App starts.
struct AppServices
{
    std::shared_ptr<BaseGlobals> globals;
    std::shared_ptr<ParkedAccountRepository> parked;
    std::shared_ptr<ReestablishServerSessionUseCase> reestablishSession;
    std::shared_ptr<WhatsNewCoordinator> whatsNew;
    std::shared_ptr<DesktopUpdateLauncher> updateLauncher;
    std::shared_ptr<AppUpdateWatcher> updateWatcher;
    std::shared_ptr<RecorderEntitySetupCoordinator> entitySetup;
    std::shared_ptr<WatchDizuvorareConnectionUseCase> cloudLink;
    std::shared_ptr<SessionExpiredNotifier> sessionExpired;
    std::shared_ptr<HighlightPushNotifier> highlights;
    std::shared_ptr<ShareInboxRefreshLoop> inbox;
    std::shared_ptr<StorageBudgetRepository> budgets;
    std::shared_ptr<BudgetExceededNotifier> budgetExceeded;
    std::shared_ptr<StorageBudgetNoticeAcknowledgementStore> acknowledgements;
    std::shared_ptr<SyncManager> sync;
    std::shared_ptr<WatchPermissionRejectedDocumentsUseCase> rejectedDocuments;
    std::shared_ptr<StorageFullSheetView> storageFullSheet;
    std::shared_ptr<CommitSessionDeletionsUseCase> commitDeletions;
    std::shared_ptr<PendingSessionDeletions> pendingDeletions;
    std::shared_ptr<AppConfig> config;
    std::shared_ptr<ShareTokenBeacon> shareTokens;
    std::shared_ptr<AuthStateRepository> auth;
    std::shared_ptr<ServerRepo> server;
    std::shared_ptr<MembershipRefreshCoordinator> membershipRefresh;
    std::shared_ptr<KeycloakAuthService> identity;
    std::shared_ptr<LoginServerUseCase> login;
    std::shared_ptr<DiscardParkedAccountAndLoginUseCase> discardAndLogin;
    std::shared_ptr<SecureStore> secrets;
    std::shared_ptr<KeyValueStore> preferences;
};

AppServices appServicesFrom(ServiceLocator &locator)
{
    AppServices s;
    s.globals = locator.get<BaseGlobals>();
    s.parked = locator.get<ParkedAccountRepository>();
    s.reestablishSession = locator.get<ReestablishServerSessionUseCase>();
    s.whatsNew = locator.get<WhatsNewCoordinator>();
    s.updateLauncher = locator.get<DesktopUpdateLauncher>();
    s.updateWatcher = locator.get<AppUpdateWatcher>();
    s.entitySetup = locator.get<RecorderEntitySetupCoordinator>();
    s.cloudLink = locator.get<WatchDizuvorareConnectionUseCase>();
    s.sessionExpired = locator.get<SessionExpiredNotifier>();
    s.highlights = locator.get<HighlightPushNotifier>();
    s.inbox = locator.get<ShareInboxRefreshLoop>();
    s.budgets = locator.get<StorageBudgetRepository>();
    s.budgetExceeded = locator.get<BudgetExceededNotifier>();
    s.acknowledgements = locator.get<StorageBudgetNoticeAcknowledgementStore>();
    s.sync = locator.get<SyncManager>();
    s.rejectedDocuments = locator.get<WatchPermissionRejectedDocumentsUseCase>();
    s.storageFullSheet = locator.get<StorageFullSheetView>();
    s.commitDeletions = locator.get<CommitSessionDeletionsUseCase>();
    s.pendingDeletions = locator.get<PendingSessionDeletions>();
    s.config = locator.get<AppConfig>();
    s.shareTokens = locator.get<ShareTokenBeacon>();
    s.auth = locator.get<AuthStateRepository>();
    s.server = locator.get<ServerRepo>();
    s.membershipRefresh = locator.get<MembershipRefreshCoordinator>();
    s.identity = locator.get<KeycloakAuthService>();
    s.login = locator.get<LoginServerUseCase>();
    s.discardAndLogin = locator.get<DiscardParkedAccountAndLoginUseCase>();
    s.secrets = locator.get<SecureStore>();
    s.preferences = locator.get<KeyValueStore>();
    return s;
}

} // namespace

struct App::Parts
{
    ServiceLocator &locator;
    AppHostHooks hooks;
    AppServices services;
    std::shared_ptr<SettingsRepo> settings;
    std::unique_ptr<AppBloc> appBloc;
    // Shared with the locator as the box state source; closed with the App.
    std::shared_ptr<ZavroBoxBloc> boxBloc;
    BoxPageRoute boxPage;
    // Built while the box page is shown; its view is destroyed before it.
    std::unique_ptr<BoxPageController> boxPageController;
    std::unique_ptr<BoxAdminAuthController> adminSignIn;
    // Shared with the locator, where it stays registered after the App is gone.
    std::shared_ptr<PermissionContextProvider> permissionContextProvider;
    std::unique_ptr<StreamValueListenable<AppState>> refreshListenable;
    std::unique_ptr<AppRouterController> router;
    std::unique_ptr<PageFactory> pages;
    std::unique_ptr<SplashGate> splash;
    std::unique_ptr<WireOutdatedGate> wireOutdatedGate;
    std::unique_ptr<MethodChannel> ownWindowChannel;
    std::unique_ptr<MacTitleBarSync> titleBarSync;
    std::shared_ptr<AppNoticeCenter> noticeCenter;
    std::shared_ptr<RootViewLocalizations> rootView;
    std::shared_ptr<FailurePresentation> failures;
    std::shared_ptr<AppMessageDialogs> dialogs;
    std::shared_ptr<AppNoticeInsetRegistry> insets;
    std::unique_ptr<AppNoticeStackModel> noticeStack;
    std::unique_ptr<AppNoticeRouteObserver> noticeRoutes;
    std::unique_ptr<AppNoticePublishers> noticePublishers;
    Subscription tokens;
    // The engine's translator; the engine owns it and outlives the App.
    QPointer<AppTranslator> translator;
    std::optional<BoxDiscoveryStatus> lastDiscovery;
    Subscription discovery;
    Subscription settingsSubscription;
    std::unique_ptr<DeepLinkService> deepLinks;
    std::unique_ptr<InvitationDeepLinkCoordinator> invitations;
    std::unique_ptr<ParkedAccountDialogs> parkedDialogs;
    // Registered as the locator's account sheet opener while this App runs.
    std::shared_ptr<AccountSheets> accountSheets;
    std::shared_ptr<AccountSheetOpener> sheetOpener;
    bool registeredSheetOpener = false;
    // Shared so that an update action left in the notice centre can tell that the App is gone.
    std::shared_ptr<TaskSet> tasks = std::make_shared<TaskSet>();
    Subscription updateAnnouncements;
    // Shows the team set-up sheet of a connected box for the coordinator's offers.
    std::unique_ptr<RecorderEntitySetupShell> entitySetupShell;
    // The release notes reach the root view through it while this App runs.
    std::shared_ptr<WhatsNewPresenter> whatsNewPresenter;
    // The release notes dialog while it is open.
    std::shared_ptr<WhatsNewDialogModel> whatsNew;
    Subscription sessionExpired;
    Subscription parkedChanges;
    // The desktop's windows, sleep and quit request; ends with the App.
    std::unique_ptr<DesktopLifecycle> lifecycle;
    Subscription lifecycleEvents;
    bool windowHidden = false;
    bool suspended = false;
    bool disposed = false;

    /// Maps the desktop's windows, sleep and quit request onto the App's pause and resume.
    void followLifecycle(App &app);
    void systemSleeping(bool sleeping, App &app);
    /// Pauses while a window is hidden or the system sleeps; resumes when neither holds.
    void updatePaused(App &app);
    void commitScheduledDeletions();
};

App *App::run(QQmlEngine &engine, ServiceLocator &locator, AppHostHooks hooks)
{
    auto *app = new App(locator, std::move(hooks));
    app->setParent(&engine);
    // The views show pictures of the App's own cloud; the host's guard refuses every other load.
    if (auto *guard = QmlRemoteLoadGuard::of(engine))
        guard->allowOrigins(cloudPictureOrigins(*locator.get<AppConfig>()));
    engine.setProperty(appProperty, QVariant::fromValue<QObject *>(app));
    app->m_parts->translator = &AppTranslator::of(engine);
    app->applyLanguage();
    // The root view is about to load: from here on notices raised elsewhere speak its language.
    app->m_parts->rootView->attach([translator = app->m_parts->translator] {
        return translator ? &translator->localizations() : nullptr;
    });
    app->showSecretsNotKeptNoticeOnce();
    // The first page counts as the first route change: notifications may show from here on, now
    // that they find the root view's language (before, a notice raised at start-up was lost).
    app->m_parts->appBloc->add(RouteUpdated{app->m_parts->router->location().toStdString()});
    return app;
}

App *App::of(QQmlEngine &engine)
{
    return qobject_cast<App *>(engine.property(appProperty).value<QObject *>());
}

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

namespace {

std::int64_t appBuildNumberOf(const BaseGlobals &globals)
{
    try {
        return globals.appBuildNumber();
    } catch (const GlobalsError &) {
        // Globals not filled (an App in a test): a box asking for a build above 1 rates us too old.
        return 1;
    }
}

std::shared_ptr<ZavroBoxBloc> makeBoxBloc(ServiceLocator &locator, const BaseGlobals &globals)
{
    return std::make_shared<ZavroBoxBloc>(ZavroBoxBlocServices{
        appBuildNumberOf(globals),
        locator.get<GetBoxInfoUseCase>(),
        locator.get<StartRecorderUpdateUseCase>(),
        locator.get<WatchBoxCamerasUseCase>(),
        locator.get<WatchBoxDiscoveryStatusUseCase>(),
        locator.get<WatchBoxRecordingsUseCase>(),
    });
}

} // namespace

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

    p.boxBloc = makeBoxBloc(locator, *s.globals);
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

    p.refreshListenable =
        std::make_unique<StreamValueListenable<AppState>>(p.appBloc->states(), ZavroLogger{"App"});

    // The redirect reads the latest box status afresh on every evaluation.
    p.discovery =
        discovery->call().listen([parts = m_parts.get()](const BoxDiscoveryStatus &status) {
            parts->lastDiscovery = status;
        });
    auto router = std::make_unique<AppRouter>(
        resolveInitialLocation(p.appBloc->storedPath()),
        [parts = m_parts.get()](std::string_view location) {
            const bool parked = parts->services.parked->current().has_value();
            auto input =
                redirectInputFor(location, parked, redirectStateOf(parts->appBloc->state()),
                                 isProBox(parts->lastDiscovery));
            // Before the router is in place, it is opening the location restored at start.
            input.restoredStart = !parts->router || parts->router->standsOnStart(location);
            return resolveRedirect(input);
        });
    router->setLocationListener([parts = m_parts.get()](const std::string &location) {
        parts->appBloc->add(RouteUpdated{location});
    });
    router->setPagesObserver([parts = m_parts.get()](const std::vector<RouterPage> &pages) {
        parts->noticeRoutes->pagesChanged(pages.size());
    });
    p.noticeRoutes->pagesChanged(router->pages().size());
    const std::string firstLocation = router->location();
    p.router = std::make_unique<AppRouterController>(std::move(router));
    p.router->setDeadEndListener([parts = m_parts.get()](const std::string &location) {
        if (!parts->disposed && parts->appBloc)
            parts->appBloc->forgetRoute(location);
    });
    // A page pushed over the box page covers it; popping back shows it, built anew.
    QObject::connect(p.router.get(), &AppRouterController::stateChanged, this,
                     [this, parts = m_parts.get()] {
                         const bool shown = parts->boxPage.isShown();
                         parts->boxPage.stackChanged(parts->router->depth());
                         if (parts->boxPage.isShown() != shown) {
                             Q_EMIT boxPageChanged();
                             followBoxPage();
                         }
                     });
    QObject::connect(p.refreshListenable.get(), &StreamValueListenableBase::valueChanged,
                     p.router.get(), [router = p.router.get()] { router->refresh(); });
    // A signed-out page of the parked account's teams goes home once the account is parked.
    p.parkedChanges =
        s.parked->watch().listen([parts = m_parts.get()](const std::optional<ParkedAccount> &) {
            if (!parts->disposed && parts->router)
                parts->router->refresh();
        });

    p.whatsNewPresenter = locator.get<WhatsNewPresenter>();
    p.whatsNewPresenter->attach(
        [self = QPointer<App>(this)](ChangelogEntry entry, std::string version) {
            return showWhatsNew(self, std::move(entry), std::move(version));
        });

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
        p.hooks.openUpdateFlow = [launcher = s.updateLauncher, tasks = std::weak_ptr(p.tasks)] {
            if (const auto alive = tasks.lock())
                alive->start(openAppUpdateFlow(launcher));
        };
    }
    // A release counts as announced once its notice is up, not when it was found.
    p.updateAnnouncements = s.updateWatcher->announcements().listen(
        [this, weak = std::weak_ptr(s.updateWatcher)](const AppUpdateAnnouncement &announcement) {
            const auto watching = weak.lock();
            if (!watching || m_parts->disposed || !announcement.status.release)
                return;
            showUpdateAvailableNotice(announcement.status.release->version);
            m_parts->tasks->start(watching->acknowledge(announcement.key));
        });

    startAccountSheets();
    p.pages = std::make_unique<PageFactory>(
        PageFactory::Inputs{locator, p.router.get(), p.appBloc.get(), timers, p.accountSheets.get(),
                            [this] { return language(); },
                            [self = QPointer<App>(this)] {
                                if (self)
                                    self->openUpdateFlow();
                            }});
    // The team set-up sheet of a connected box, for the coordinator's offers.
    // The engine is the App's parent, set once the App runs: looked up at each offer.
    p.entitySetupShell = std::make_unique<RecorderEntitySetupShell>(
        s.entitySetup, [self = QPointer<App>(this)](RecorderEntitySetupTrigger trigger) {
            auto *engine = self ? qobject_cast<QQmlEngine *>(self->parent()) : nullptr;
            const bool dark = self && self->dark();
            return showRecorderEntitySetupSheet(engine, engine ? windowContentOf(engine) : nullptr,
                                                std::move(trigger), dark);
        });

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

    p.followLifecycle(*this);
    // Each signal of the session's end raises the notice, with the parked account's changes.
    p.sessionExpired =
        s.sessionExpired->expired().listen([this, parts = m_parts.get()](const SessionExpired &) {
            if (!parts->disposed)
                parts->tasks->start(
                    announceSessionExpired(QPointer<App>(this), parts->services.parked));
        });

    // A new access token means the user signed in again: the session-expired notice has done
    // its work.
    p.tokens = authStates->watchToken().listen(
        [centre = p.noticeCenter](const std::optional<std::string> &token) {
            if (token && !token->empty())
                centre->remove(sessionExpiredNoticeId);
        });

    startDeepLinks();
    startNoticePublishers();
    // A tagged scene's notice opens the highlights through this root view's router.
    s.highlights->setNavigator([parts = m_parts.get()](std::string location) {
        if (!parts->disposed)
            parts->router->go(QString::fromStdString(location));
    });
    // The shares in the inbox are followed while the window is shown.
    s.inbox->start();

    m_settings = p.settings->current();
    p.settingsSubscription =
        p.settings->watch().listen([this](const AppSettings &s) { applySettings(s); });
    appLog().info("App started at " + firstLocation);
}

App::~App()
{
    dispose();
}

AppBloc *App::appBloc() const
{
    return m_parts->appBloc.get();
}
AppRouterController *App::router() const
{
    return m_parts->router.get();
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
    return m_parts->boxPage.isOpen();
}

bool App::boxPageShown() const
{
    return m_parts->boxPage.isShown();
}

WhatsNewDialogModel *App::whatsNewDialog() const
{
    return m_parts->whatsNew.get();
}

QCoro::Task<bool> App::showWhatsNew(QPointer<App> app, ChangelogEntry entry, std::string version)
{
    if (!app || app->m_parts->disposed || app->m_parts->whatsNew)
        co_return false;
    // Deleted on a later turn: the dialog's view may still read it while it goes.
    std::shared_ptr<WhatsNewDialogModel> dialog(
        new WhatsNewDialogModel(), [](WhatsNewDialogModel *gone) { gone->deleteLater(); });
    QQmlEngine::setObjectOwnership(dialog.get(), QQmlEngine::CppOwnership);
    dialog->attachView(true);
    app->m_parts->whatsNew = dialog;
    Q_EMIT app->whatsNewDialogChanged();
    auto presenting = dialog->present(std::move(entry), std::move(version));
    const bool shown = co_await std::move(presenting);
    if (app && app->m_parts->whatsNew == dialog) {
        app->m_parts->whatsNew.reset();
        Q_EMIT app->whatsNewDialogChanged();
    }
    co_return shown;
}

void App::showBoxInfoPage()
{
    if (m_parts->disposed)
        return;
    m_parts->boxBloc->requestInfo();
    if (m_parts->boxPage.isShown())
        return;
    m_parts->boxPage.open(m_parts->router->depth());
    Q_EMIT boxPageChanged();
    followBoxPage();
}

void App::closeBoxPage()
{
    if (!m_parts->boxPage.isOpen())
        return;
    m_parts->boxPage.close();
    Q_EMIT boxPageChanged();
    followBoxPage();
}

BoxPageController *App::boxPage() const
{
    return m_parts->boxPageController.get();
}

BoxAdminAuthController *App::adminSignIn() const
{
    return m_parts->adminSignIn.get();
}

void App::followBoxPage()
{
    auto &p = *m_parts;
    const bool shown = p.boxPage.isShown() && !p.disposed;
    if (shown == (p.boxPageController != nullptr))
        return;
    if (shown) {
        p.boxPageController = std::make_unique<BoxPageController>(
            BoxPageController::servicesFrom(p.locator, p.boxBloc, timers()));
        QQmlEngine::setObjectOwnership(p.boxPageController.get(), QQmlEngine::CppOwnership);
        // The page's back button and an admin sign-out leave it.
        connect(p.boxPageController.get(), &BoxPageController::leaveRequested, this,
                &App::closeBoxPage);
        Q_EMIT boxPageReplaced();
        return;
    }
    // The view goes first: the Repeater that shows it drops it on this signal with a deferred
    // delete, and the view's own Repeaters post the deferred deletes of their delegates while it
    // is destroyed. The closed container goes after all of them: its deferred delete is posted
    // from a call queued at the view's destruction, which runs after those were posted. Until
    // then the App holds it as a child.
    auto *retired = p.boxPageController.release();
    retired->close();
    retired->setParent(this);
    const QPointer<QQuickItem> view = viewOf(qobject_cast<QQmlEngine *>(parent()), retired);
    Q_EMIT boxPageReplaced();
    if (!view) {
        retired->deleteLater();
        return;
    }
    connect(view, &QObject::destroyed, retired, [retired] {
        QMetaObject::invokeMethod(retired, &QObject::deleteLater, Qt::QueuedConnection);
    });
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
    const AppLocalizations *l10n = m_parts->rootView->current();
    if (!l10n || m_parts->disposed)
        return;
    AppNoticeSpec spec;
    spec.id = sessionExpiredNoticeId;
    spec.message = sessionExpiredMessage(parkedChanges, *l10n);
    spec.variant = AppNoticeVariant::Error;
    spec.icon = AppNoticeIcon::Lock;
    if (m_parts->hooks.openSignIn) {
        spec.actionLabel = sessionExpiredAction(*l10n);
        spec.actionKey = std::string(sessionExpiredActionKey);
        spec.onAction = m_parts->hooks.openSignIn;
    }
    m_parts->noticeCenter->upsert(std::move(spec));
}

void App::showUpdateAvailableNotice(const std::string &version)
{
    const AppLocalizations *l10n = m_parts->rootView->current();
    if (!l10n || m_parts->disposed)
        return;
    TransientNoticeOptions options;
    options.title = updateAvailableTitle(*l10n);
    options.icon = AppNoticeIcon::Update;
    options.duration = updateNoticeDuration;
    if (m_parts->hooks.openUpdateFlow) {
        options.actionLabel = updateAvailableAction(*l10n);
        options.onAction = m_parts->hooks.openUpdateFlow;
    }
    m_parts->noticeCenter->upsert(AppNoticeSpec::transient(
        updateNoticeId, updateAvailableMessage(version, *l10n), std::move(options)));
}

void App::showSecretsNotKeptNoticeOnce()
{
    const auto &s = m_parts->services;
    const AppLocalizations *l10n = m_parts->rootView->current();
    if (!l10n || m_parts->disposed || s.secrets->keepsSecretsAcrossRuns() ||
        s.preferences->getString(secretsNotKeptShownKey) == "true")
        return;
    TransientNoticeOptions options;
    options.title = secretsNotKeptTitle(*l10n);
    // A warning stays until the user closes it: it is said once only.
    options.variant = AppNoticeVariant::Warning;
    options.icon = AppNoticeIcon::Lock;
    m_parts->noticeCenter->upsert(AppNoticeSpec::transient(
        secretsNotKeptNoticeId, secretsNotKeptMessage(*l10n), std::move(options)));
    m_parts->tasks->start(s.preferences->setString(secretsNotKeptShownKey, "true"));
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

void App::applySettings(const AppSettings &settings)
{
    if (settings == m_settings)
        return;
    const bool languageChanged = settings.language != m_settings.language;
    m_settings = settings;
    if (languageChanged)
        applyLanguage();
    Q_EMIT settingsChanged();
}

void App::applyLanguage()
{
    if (!m_parts->translator)
        return;
    // A language the App has no catalogue for keeps the one in use; the setting is the user's.
    const std::string language{appLanguageCode(m_settings.language)};
    if (const auto applied = m_parts->translator->setLanguage(language); !applied)
        appLog().warning("The language " + language +
                         " has no catalogue: " + applied.failure().toString());
    else
        appLog().info("The App speaks " + language);
}

void App::windowHidden()
{
    auto &p = *m_parts;
    if (p.windowHidden || p.disposed)
        return;
    p.windowHidden = true;
    if (const auto &diagnostics = p.hooks.provided.diagnostics)
        diagnostics->lifecycleChanged("hidden");
    // Hiding also commits the scheduled session deletions: the App may not come back.
    p.commitScheduledDeletions();
    p.updatePaused(*this);
}

void App::windowShown()
{
    auto &p = *m_parts;
    if (!p.windowHidden || p.disposed)
        return;
    p.windowHidden = false;
    if (const auto &diagnostics = p.hooks.provided.diagnostics)
        diagnostics->lifecycleChanged("resumed");
    p.updatePaused(*this);
}

void App::Parts::systemSleeping(bool sleeping, App &app)
{
    auto &p = *this;
    if (p.suspended == sleeping || p.disposed)
        return;
    p.suspended = sleeping;
    if (const auto &diagnostics = p.hooks.provided.diagnostics)
        diagnostics->lifecycleChanged(sleeping ? "paused" : "resumed");
    if (sleeping)
        commitScheduledDeletions();
    updatePaused(app);
}

void App::Parts::updatePaused(App &app)
{
    auto &p = *this;
    const bool paused = p.windowHidden || p.suspended;
    if (paused == app.m_paused)
        return;
    app.m_paused = paused;
    const auto &inbox = p.services.inbox;
    if (paused) {
        p.appBloc->add(AppPaused{});
        inbox->setForeground(false);
        return;
    }
    p.appBloc->add(AppResumed{});
    inbox->setForeground(true);
    p.tasks->start(p.services.budgets->refreshNow("app_resumed"));
}

void App::Parts::commitScheduledDeletions()
{
    auto &p = *this;
    // Not awaited here: the exit waits for what is still being written.
    p.tasks->start(p.services.commitDeletions->call(std::nullopt));
}

void App::Parts::followLifecycle(App &app)
{
    auto &p = *this;
    std::shared_ptr<SystemSleepSource> sleep = p.locator.get<SystemSleepSource>();
    p.lifecycle = std::make_unique<DesktopLifecycle>(
        DesktopLifecycle::Seams{std::move(sleep), app.timers(), {}});
    p.lifecycleEvents = p.lifecycle->events().listen([this, &app](DesktopLifecycleEvent event) {
        switch (event) {
        case DesktopLifecycleEvent::Hidden: app.windowHidden(); break;
        case DesktopLifecycleEvent::Shown: app.windowShown(); break;
        case DesktopLifecycleEvent::Suspending: systemSleeping(true, app); break;
        case DesktopLifecycleEvent::Resuming: systemSleeping(false, app); break;
        }
    });
    // The steps hold their services: they run when the user quits, and may outlive the App's
    // parts.
    p.lifecycle->addExitStep(
        [commit = p.services.commitDeletions, pending = p.services.pendingDeletions] {
            return commitDeletionsBeforeExit(commit, pending);
        });
    p.lifecycle->addExitStep(
        [diagnostics = p.hooks.provided.diagnostics] { return flushLogBeforeExit(diagnostics); });
}

void App::startDeepLinks()
{
    auto &p = *m_parts;
    const auto &source = p.hooks.provided.links;
    const auto &config = p.services.config;
    if (!source)
        return;
    auto http = HttpClient::create(HttpClientOptions{});
    if (!http) {
        appLog().warning("Links that open the App are not followed", http.failure());
        return;
    }
    p.deepLinks = std::make_unique<DeepLinkService>(source, DeepLinkHosts::from(*config),
                                                    std::move(http).value());
    startInvitations(*config);
    auto onInvitation = [parts = m_parts.get()](std::string token) {
        if (parts->disposed || !parts->invitations)
            return;
        parts->tasks->start(parts->invitations->handle(std::move(token)));
    };
    // A landing link opens its page at the link's own path and query ("/share/<kind>?...",
    // "/claim/<token>").
    // A share token never reaches the router's location (which is logged and may be stored as
    // the last route): it waits in the beacon under the reference the location carries.
    auto onShareLanding = [parts = m_parts.get()](QUrl link) {
        if (parts->disposed)
            return;
        parts->router->push(
            QString::fromStdString(shareLandingLocation(link, *parts->services.shareTokens)));
    };
    p.tasks->start(p.deepLinks->start(std::move(onInvitation), std::move(onShareLanding)));
}

void App::startInvitations(const AppConfig &config)
{
    auto &p = *m_parts;
    HttpClientOptions options;
    options.baseUrl = config.apiBaseUrl;
    // The cloud client's bounds: an acceptance never hangs on a silent server.
    options.timeouts.connect = ZavroServerConnection::connectTimeout;
    options.timeouts.receive = ZavroServerConnection::receiveTimeout;
    auto http = HttpClient::create(options);
    if (!http) {
        appLog().warning("Invitation links are not followed", http.failure());
        return;
    }
    InvitationDeepLinkServices services;
    services.currentAuthState = [auth = p.services.auth] { return auth->current(); };
    services.server = p.services.server;
    // A signed-out user signs up in the App's account sheet; once the App is gone such an
    // invitation is dropped, as if the sheet had been closed.
    services.showSignUp = invitationSignUp(
        [parts = m_parts.get()] { return parts->disposed ? nullptr : parts->sheetOpener; });
    // Nobody joins a team by a link alone: the App's standard dialog asks first.
    services.confirmJoining = invitationConfirmation(
        [parts = m_parts.get()] { return parts->disposed ? nullptr : parts->dialogs; });
    services.refreshMembership = [parts = m_parts.get()]() -> QCoro::Task<> {
        return refreshMembershipOf(parts->services.membershipRefresh);
    };
    services.afterJoining = [parts = m_parts.get()] {
        if (!parts->disposed)
            parts->router->go(QStringLiteral("/home"));
    };
    services.showSnackBar = [centre = p.noticeCenter](std::string text) {
        AppNoticeMessenger(centre.get()).showSnackBar(std::move(text));
    };
    services.localizations = [rootView = p.rootView] { return rootView->current(); };
    services.live = [parts = m_parts.get()] { return !parts->disposed; };
    p.invitations = std::make_unique<InvitationDeepLinkCoordinator>(std::move(services),
                                                                    std::move(http).value());
}

void App::startAccountSheets()
{
    auto &p = *m_parts;
    p.parkedDialogs = std::make_unique<ParkedAccountDialogs>(
        [rootView = p.rootView] { return rootView->current(); });
    QQmlEngine::setObjectOwnership(p.parkedDialogs.get(), QQmlEngine::CppOwnership);
    // Built at each opening: the sheet speaks the language of that moment.
    auto services = [this, parts = m_parts.get()] {
        AccountSheetsServices out;
        out.auth = parts->services.identity;
        out.login = parts->services.login;
        out.discardAndLogin = parts->services.discardAndLogin;
        out.language = language().toStdString();
        return out;
    };
    p.accountSheets = std::make_shared<AccountSheets>(
        std::move(services), p.parkedDialogs.get(), [parts = m_parts.get()](const std::string &at) {
            if (!parts->disposed)
                parts->router->push(QString::fromStdString(at));
        });
    QQmlEngine::setObjectOwnership(p.accountSheets.get(), QQmlEngine::CppOwnership);
    p.locator.registerSingleton<AccountSheetOpener>(p.accountSheets);
    // A test's replacement stays registered; the invitations open that one.
    p.sheetOpener = p.locator.get<AccountSheetOpener>();
    // The home page's actions open these sheets.
    registerHomeActions(p.locator, *p.accountSheets);
    p.registeredSheetOpener = true;
    if (!p.hooks.openSignIn) {
        p.hooks.openSignIn = [sheets = std::weak_ptr(p.accountSheets)] {
            if (const auto open = sheets.lock())
                open->openSignIn();
        };
    }
}

AccountSheets *App::accountSheets() const
{
    return m_parts->accountSheets.get();
}

void App::startNoticePublishers()
{
    auto &p = *m_parts;
    const auto &s = p.services;
    AppNoticePublisherServices publishers;
    publishers.budgets = s.budgets;
    publishers.budgetExceeded = s.budgetExceeded;
    publishers.acknowledgements = s.acknowledgements;
    publishers.sync = s.sync;
    publishers.rejectedDocuments = s.rejectedDocuments;
    p.noticePublishers = std::make_unique<AppNoticePublishers>(
        publishers, NoticePublisherContext{p.noticeCenter,
                                           [rootView = p.rootView] { return rootView->current(); },
                                           {}});
    // The storage notices lead to the data settings while this App shows pages, over the page
    // the user was on, so that the settings' back button returns there.
    s.storageFullSheet->setOpenDataSettings([parts = m_parts.get()] {
        if (!parts->disposed)
            parts->router->push(QStringLiteral("/settings/data"));
    });
    // A full disk met by any write leads to the storage page, where space can be freed.
    if (p.failures) {
        p.failures->setOpenStorage([parts = m_parts.get()] {
            if (!parts->disposed)
                parts->router->push(QStringLiteral("/storage"));
        });
    }
    s.budgetExceeded->setOpenStorage([parts = m_parts.get()] {
        if (!parts->disposed)
            parts->router->push(QStringLiteral("/settings/data"));
    });
}

void App::dispose()
{
    auto &p = *m_parts;
    if (p.disposed)
        return;
    p.disposed = true;
    followBoxPage();
    p.entitySetupShell.reset();
    if (p.whatsNewPresenter)
        p.whatsNewPresenter->detach();
    // An open dialog ends unseen; its showing answers false.
    if (const auto open = std::exchange(p.whatsNew, nullptr)) {
        Q_EMIT whatsNewDialogChanged();
        open->attachView(false);
    }
    if (p.noticePublishers)
        p.noticePublishers->dispose();
    p.services.budgetExceeded->setOpenStorage({});
    if (p.failures)
        p.failures->setOpenStorage({});
    if (p.deepLinks)
        p.deepLinks->dispose();
    p.updateAnnouncements.cancel();
    if (p.registeredSheetOpener) {
        p.locator.unregister<AccountSheetOpener>();
        unregisterHomeActions(p.locator);
        p.registeredSheetOpener = false;
    }
    if (p.accountSheets)
        p.accountSheets->dismissAccountSheet();
    p.tasks->close();
    p.services.highlights->setNavigator({});
    p.rootView->detach();
    p.tokens.cancel();
    p.sessionExpired.cancel();
    p.parkedChanges.cancel();
    p.lifecycleEvents.cancel();
    p.lifecycle.reset();
    p.settingsSubscription.cancel();
    p.discovery.cancel();
    p.refreshListenable->dispose();
    p.splash->dispose();
    p.wireOutdatedGate->dispose();
    // The registrations of the provider stay in the locator; its context simply stops changing.
    p.permissionContextProvider->close();
    p.boxBloc->close();
    p.appBloc->close();
}

} // namespace zavro

#include "moc_app.cpp"
