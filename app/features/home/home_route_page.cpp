/*
 * Builds the home page as a RoutedPage whose `containers` function creates the home cubit, the
 * account menu, the tap-series controller and the invitation code form when it is called. They
 * draw on the service locator and on the router, app bloc, timers and sheets in PageInputs. The
 * page reaches them through raw pointers in its properties, while PageContainers keeps the
 * ownership, so both must be handed over together. App state, roster and parked account enter the
 * cubit as a current value plus a stream of later ones.
 */
#include "app/features/home/home_route_page.h"

#include "app/app/app_bloc.h"
#include "app/di/shell_registration.h"
#include "app/features/account/account_sheets.h"
#include "app/features/home/app_home_actions.h"
#include "app/features/home/home_page_cubit.h"
#include "app/features/roster_claim/invite_code_sheet.h"
#include "app/routing/app_router_controller.h"
#include "app/shared/notices/app_notice_messenger.h"
#include "app/shared/views/account/user_menu_controller.h"
#include "app/shared/views/gates/debug_unlock_controller.h"
#include "core/config/app_config.h"
#include "core/locator/service_locator.h"
#include "core/stream/stream_combinators.h"
#include "data/repositories/account/parked_account_repository.h"
#include "domain/features/account/auth_state_repository.h"
#include "domain/features/account/server_repo.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"
#include "domain/features/roster/my_roster_slots_repository_impl.h"
#include "domain/features/settings/settings_repo.h"
#include "domain/features/sync/sync_bootstrap_progress.h"

#include <QPointer>

namespace zavro {

namespace {

// No snapshot counts as nothing pending. It also serves as the mapper for the roster stream, so
// the starting value and later ones follow one rule.
bool hasPending(const std::optional<MyRosterSnapshot> &snapshot)
{
    return snapshot && snapshot->hasPendingSlots();
}

// Reduces the account to the label and the unsynced changes the home page takes; no parked account
// stays none.
std::optional<HomeParkedAccount> homeParked(const std::optional<ParkedAccount> &parked)
{
    if (!parked)
        return std::nullopt;
    return HomeParkedAccount{parked->accountLabel, parked->unsyncedChanges};
}

// Fills the menu's services. The callbacks are kept by the menu and may run after the router or
// the sheets are gone, so they hold QPointers and then do nothing.
std::unique_ptr<UserMenuController> userMenuOf(const PageInputs &inputs)
{
    auto &locator = inputs.locator;
    const QPointer<AppRouterController> router(inputs.router);
    UserMenuServices menu;
    const auto auth = locator.get<AuthStateRepository>();
    // The current sign-in state goes in with the stream, so the menu need not wait for the next
    // change to know it.
    menu.authState = startWith(auth->watch(), auth->current());
    menu.connection = locator.get<ServerRepo>()->watchConnectionStatus();
    menu.boxStatus = locator.get<WatchBoxDiscoveryStatusUseCase>()->call();
    menu.push = [router](const std::string &location) {
        if (router)
            router->push(QString::fromStdString(location));
    };
    menu.signIn = [sheets = QPointer<AccountSheets>(inputs.accountSheets)] {
        if (sheets)
            sheets->openSignIn();
    };
    // Logout navigates with `go`, the menu's own entries with `push`; both share the guarded
    // router pointer.
    menu.logout = logoutFlowServices(locator, [router](const std::string &location) {
        if (router)
            router->go(QString::fromStdString(location));
    });
    return std::make_unique<UserMenuController>(std::move(menu), std::nullopt);
}

} // namespace

std::unique_ptr<HomePageCubit> homePageCubit(const PageInputs &inputs)
{
    auto &locator = inputs.locator;
    HomePageSources sources;
    // A null bloc or an object of another type fails the cast, and the app state then keeps the
    // defaults of HomePageSources.
    if (auto *bloc = qobject_cast<AppBloc *>(inputs.appBloc)) {
        sources.app = bloc->state();
        sources.appStates = bloc->states();
    }
    sources.boxStates = locator.get<WatchBoxDiscoveryStatusUseCase>()->call();
    sources.syncProgress = locator.get<WatchSyncProgressUseCase>();
    // The snapshot calls are made on the concrete repository. With another implementation
    // registered the cast gives null, and the pending state keeps its defaults.
    if (auto roster = std::dynamic_pointer_cast<MyRosterSlotsRepositoryImpl>(
            locator.get<MyRosterSlotsRepository>())) {
        sources.rosterPending = hasPending(roster->currentSnapshot());
        sources.rosterPendingStates = map(roster->watchSnapshot(), hasPending);
    }
    const auto parked = locator.get<ParkedAccountRepository>();
    // Value and stream pass through the same mapper, so a change reaches the cubit in the form it
    // started with.
    sources.parked = homeParked(parked->current());
    sources.parkedStates = map(parked->watch(), homeParked);
    sources.actions = locator.get<HomeActions>();
    // Assigned only when given: a null pointer here would overwrite the default timers of the
    // sources.
    if (inputs.timers)
        sources.timers = inputs.timers;
    return std::make_unique<HomePageCubit>(std::move(sources));
}

RoutedPage homeRoutePage(const PageInputs &inputs)
{
    RoutedPage page;
    page.type = QStringLiteral("HomeRouteView");
    page.key = page.type;
    page.properties = {{QStringLiteral("router"), QVariant::fromValue(inputs.router)}};
    page.boxButton = true;
    // Runs when the containers are asked for, not when the page is described. `inputs` is captured
    // by reference, so it must still exist at that moment.
    page.containers = [&inputs] {
        auto cubit = homePageCubit(inputs);
        auto menu = userMenuOf(inputs);
        // The clock is passed in as a function; the steady clock keeps tap intervals independent
        // of changes to the system time.
        auto unlock = std::make_unique<DebugUnlockController>(
            inputs.locator.get<SettingsRepo>(), inputs.locator.get<AppNoticeMessenger>(),
            [] { return std::chrono::steady_clock::now(); });
        auto invite = std::make_unique<InviteCodeForm>();
        const auto config = inputs.locator.get<AppConfig>();
        invite->setLandingBaseUrl(QString::fromStdString(config->landingBaseUrl));
        invite->setShortLinkBaseUrl(QString::fromStdString(config->shortLinkBaseUrl));
        PageContainers built;
        // Take the raw pointers before the moves below, which leave the local unique_ptrs null.
        // Moving ownership does not move the objects, so these pointers stay valid as long as
        // `owned` keeps them.
        built.properties = {
            {QStringLiteral("inviteCode"), QVariant::fromValue(invite.get())},
            {QStringLiteral("cubit"), QVariant::fromValue(cubit.get())},
            {QStringLiteral("userMenu"), QVariant::fromValue(menu.get())},
            {QStringLiteral("debugUnlock"), QVariant::fromValue(unlock.get())},
            // The view follows the App's invitation request; a test's own actions have none.
            {QStringLiteral("actions"), QVariant::fromValue(dynamic_cast<AppHomeActions *>(
                                            inputs.locator.get<HomeActions>().get()))}};
        built.owned.push_back(std::move(cubit));
        built.owned.push_back(std::move(menu));
        built.owned.push_back(std::move(unlock));
        built.owned.push_back(std::move(invite));
        return built;
    };
    return page;
}

} // namespace zavro
