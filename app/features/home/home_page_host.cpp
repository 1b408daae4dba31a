#include "app/features/home/home_page_host.h"

#include "app/app/app.h"
#include "app/app/app_bloc.h"
#include "app/di/shell_registration.h"
#include "app/features/box_auth/box_admin_auth_controller.h"
#include "app/features/home/home_actions.h"
#include "app/features/home/home_page_cubit.h"
#include "app/features/login/account_sheets.h"
#include "app/features/login/parked_account_dialogs.h"
#include "app/features/recorder_entity_setup/recorder_entity_setup_coordinator.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/views/account/user_menu_controller.h"
#include "app/shared/views/gates/debug_unlock_controller.h"
#include "core/async/task_set.h"
#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"
#include "core/stream/stream_combinators.h"
#include "data/repositories/authentication/parked_account_repository.h"
#include "domain/features/account/account_session_use_cases.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "domain/features/roster/my_roster_slots_repository_impl.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/sync/sync_manager.h"

#include <QPointer>
#include <QQmlEngine>

namespace zavro {

namespace {

const ZavroLogger &hostLog()
{
    // Built on first use and shared by all later calls.
    static const ZavroLogger log("HomePageHost");
    return log;
}

// No snapshot counts as nothing pending. Used both for the current value and as the mapping of the
// stream.
bool hasPending(const std::optional<MyRosterSnapshot> &snapshot)
{
    return snapshot && snapshot->hasPendingSlots();
}

std::optional<HomeParkedAccount> homeParked(const std::optional<ParkedAccount> &parked)
{
    if (!parked)
        return std::nullopt;
    return HomeParkedAccount{parked->accountLabel, parked->unsyncedChanges};
}

/// The account sheets and their parked-account questions where the App has them, the box
/// sign-in through the App's opener; discarding ends the parked session through the logout.
class StandInHomeActions final : public HomeActions
{
public:
    // Any of these may be null or empty; each action tests what it needs, then logs, does nothing
    // or returns false.
    StandInHomeActions(std::shared_ptr<LogoutServerUseCase> logout,
                       std::shared_ptr<BoxAdminSignInOpener> adminSignIn, AccountSheets *sheets,
                       std::function<void()> openInviteCode,
                       std::shared_ptr<RecorderEntitySetupCoordinator> teamSetup)
        : m_logout(std::move(logout)), m_adminSignIn(std::move(adminSignIn)), m_sheets(sheets),
          m_openInviteCode(std::move(openInviteCode)), m_teamSetup(std::move(teamSetup))
    {}
    // Closes the running team set-up tasks while the other members still exist.
    ~StandInHomeActions() override { m_tasks.close(); }
    void openSignIn() override
    {
        if (m_sheets)
            m_sheets->openSignIn();
        else
            hostLog().info("The account sheet is not available yet");
    }
    void openInviteCode() override
    {
        if (m_openInviteCode)
            m_openInviteCode();
        else
            hostLog().info("The invitation code sheet is not available yet");
    }
    void chooseTeams() override
    {
        if (m_teamSetup)
            m_tasks.start(m_teamSetup->triggerManually());
        else
            hostLog().info("The team choice is not available yet");
    }
    QCoro::Task<bool> confirmDiscard(std::string label, std::int64_t unsyncedChanges) override
    {
        // False means not confirmed, so without the sheets nothing is discarded.
        if (!m_sheets)
            co_return false;
        auto asking = m_sheets->parkedDialogs()->confirmDiscard(std::move(label), unsyncedChanges);
        co_return co_await std::move(asking);
    }
    QCoro::Task<> discardParkedAccount() override
    {
        if (!m_logout)
            co_return;
        // The local copy keeps the use case alive through the wait, even if these actions are
        // destroyed.
        auto logout = m_logout;
        auto ending = (*logout)(true);
        co_await std::move(ending);
    }
    QCoro::Task<bool> signInAsBoxAdmin(std::string recorderBaseUrl, std::string recorderId) override
    {
        if (!m_adminSignIn)
            co_return false;
        // Shares ownership for the length of the sign-in, for the same reason as the logout above.
        auto opener = m_adminSignIn;
        auto signing = opener->signIn(std::move(recorderBaseUrl), std::move(recorderId));
        co_return co_await std::move(signing);
    }

private:
    std::shared_ptr<LogoutServerUseCase> m_logout;
    std::shared_ptr<BoxAdminSignInOpener> m_adminSignIn;
    // Not owned: the pointer turns null when the sheets are deleted, and the actions then behave
    // as if there had been none.
    QPointer<AccountSheets> m_sheets;
    std::function<void()> m_openInviteCode;
    std::shared_ptr<RecorderEntitySetupCoordinator> m_teamSetup;
    TaskSet m_tasks;
};

// An exception from the lookup is treated like a missing registration, so the page still opens and
// only the team choice is unavailable.
std::shared_ptr<RecorderEntitySetupCoordinator> teamSetupOf(ServiceLocator &locator)
{
    try {
        return locator.getIfRegistered<RecorderEntitySetupCoordinator>();
    } catch (const std::exception &) {
        return nullptr;
    }
}

} // namespace

HomePageHost::HomePageHost(QObject *parent) : QObject(parent) {}

HomePageHost::~HomePageHost() = default;

void HomePageHost::componentComplete()
{
    // Null when the host was not created by a QML engine. Without an engine or an App the host
    // stays without a cubit and cubitChanged is not emitted.
    auto *engine = qmlEngine(this);
    auto *app = engine ? App::of(*engine) : nullptr;
    if (!app)
        return;
    m_cubit = create(app->locator(), app->appBloc(), app->timers(), app->accountSheets(),
                     [self = QPointer<HomePageHost>(this)] {
                         if (self)
                             Q_EMIT self->inviteCodeRequested();
                     });
    // The header is built before the signal, so a handler of cubitChanged already finds the menu
    // and the unlock controller in place.
    buildHeader(*app);
    Q_EMIT cubitChanged();
}

void HomePageHost::buildHeader(App &app)
{
    auto &locator = app.locator();
    // The menu's callbacks below copy this guarded pointer, so navigation does nothing once the
    // router is gone.
    const QPointer<AppRouterController> router(app.router());
    UserMenuServices menu;
    // The menu gets the current sign-in state together with the stream of changes, so it need not
    // wait for the next change.
    if (auto auth = locator.getIfRegistered<AuthStateRepository>())
        menu.authState = startWith(auth->watch(), auth->current());
    if (auto server = locator.getIfRegistered<ServerRepo>())
        menu.connection = server->watchConnectionStatus();
    if (auto discovery = locator.getIfRegistered<WatchBoxDiscoveryStatusUseCase>())
        menu.boxStatus = discovery->call();
    menu.push = [router](const std::string &location) {
        if (router)
            router->push(QString::fromStdString(location));
    };
    // Guards the sheets separately, as they can be deleted while the menu still exists.
    menu.signIn = [sheets = QPointer<AccountSheets>(app.accountSheets())] {
        if (sheets)
            sheets->openSignIn();
    };
    // After a logout step asks for a location, go() is used here, while the menu's own entries use
    // push().
    menu.logout = logoutFlowServices(locator, [router](const std::string &location) {
        if (router)
            router->go(QString::fromStdString(location));
    });
    m_userMenu = std::make_unique<UserMenuController>(std::move(menu), std::nullopt);
    // The clock is passed in as a function and is steady, so changing the system time does not
    // affect measured intervals.
    m_debugUnlock = std::make_unique<DebugUnlockController>(
        locator.getIfRegistered<SettingsRepo>(), locator.getIfRegistered<AppNoticeMessenger>(),
        [] { return std::chrono::steady_clock::now(); });
}

std::unique_ptr<HomePageCubit> HomePageHost::create(ServiceLocator &locator, QObject *appBloc,
                                                    std::shared_ptr<TimerSource> timers,
                                                    AccountSheets *sheets,
                                                    std::function<void()> openInviteCode)
{
    HomePageSources sources;
    // The cast gives null for a null object or another type. The app state then stays at
    // AppLoading, which the cubit reads as signed out with no teams.
    if (auto *bloc = qobject_cast<AppBloc *>(appBloc)) {
        sources.app = bloc->state();
        sources.appStates = bloc->states();
    }
    // Only the stream is set here; the box itself starts as Unknown, so with no teams and no
    // parked account the page first shows that it is connecting.
    if (auto discovery = locator.getIfRegistered<WatchBoxDiscoveryStatusUseCase>())
        sources.boxStates = discovery->call();
    if (auto sync = locator.getIfRegistered<SyncManager>())
        sources.syncStates = sync->syncState();
    // The snapshot calls are made on the concrete class, so with another implementation of the
    // repository rosterPending stays false and its stream stays empty.
    if (auto roster = std::dynamic_pointer_cast<MyRosterSlotsRepositoryImpl>(
            locator.getIfRegistered<MyRosterSlotsRepository>())) {
        sources.rosterPending = hasPending(roster->currentSnapshot());
        sources.rosterPendingStates = map(roster->watchSnapshot(), hasPending);
    }
    if (auto parked = locator.getIfRegistered<ParkedAccountRepository>()) {
        // The current value and the stream go through the same conversion, so the cubit sees one
        // form from the first state on.
        sources.parked = homeParked(parked->current());
        sources.parkedStates = map(parked->watch(), homeParked);
    }
    sources.actions = locator.getIfRegistered<HomeActions>();
    if (!sources.actions)
        sources.actions = std::make_shared<StandInHomeActions>(
            locator.getIfRegistered<LogoutServerUseCase>(),
            locator.getIfRegistered<BoxAdminSignInOpener>(), sheets, std::move(openInviteCode),
            teamSetupOf(locator));
    // Assigned only when given: a null here would replace the default Qt timers and the discovery
    // grace would never end.
    if (timers)
        sources.timers = std::move(timers);
    return std::make_unique<HomePageCubit>(std::move(sources));
}

} // namespace zavro
