/*
 * Wires the router to its surroundings in both directions. Inward, changes of the app state and of
 * the parked account refresh the router, whose redirect callback combines both with the last
 * discovery status; a new discovery status is only stored and counts at the next evaluation.
 * Outward, locations and dead ends go to the bloc and page counts to the notice observer. The
 * callbacks capture this or raw pointers, so the bloc and the observer have to outlive their use.
 */
#include "app/app/app_routing.h"

#include "app/routing/app_router.h"
#include "app/routing/app_router_controller.h"
#include "app/routing/route_redirect.h"
#include "app/shared/notices/app_notice_route_observer.h"
#include "core/log/zavro_logger.h"
#include "data/repositories/account/parked_account_repository.h"
#include "domain/features/box/watch_box_discovery_status_use_case.h"

#include <vector>

namespace zavro {

namespace {

// AppLoading matches neither branch and leaves the phase at its default, with no entity ids.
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

// False also covers the time before the first status arrives and any status other than connected
// or needing authentication.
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

} // namespace

AppRouting::AppRouting(AppBloc &appBloc, std::shared_ptr<ParkedAccountRepository> parked,
                       WatchBoxDiscoveryStatusUseCase &discovery,
                       AppNoticeRouteObserver &noticeRoutes)
    : m_appBloc(appBloc), m_parked(std::move(parked)),
      m_refresh(
          std::make_unique<StreamValueListenable<AppState>>(appBloc.states(), ZavroLogger{"App"}))
{
    // The redirect reads the latest box status afresh on every evaluation.
    m_discovery = discovery.call().listen(
        [this](const BoxDiscoveryStatus &status) { m_lastDiscovery = status; });
    // Building the router may already evaluate the redirect, while m_router is still null, so the
    // members the callback reads are set up earlier.
    auto router = std::make_unique<AppRouter>(
        resolveInitialLocation(m_appBloc.storedPath()), [this](std::string_view location) {
            const bool parked = m_parked->current().has_value();
            auto input = redirectInputFor(location, parked, redirectStateOf(m_appBloc.state()),
                                          isProBox(m_lastDiscovery));
            // Before the router is in place, it is opening the location restored at start.
            input.restoredStart = !m_router || m_router->standsOnStart(location);
            return resolveRedirect(input);
        });
    router->setLocationListener([this](const std::string &location) {
        if (!m_disposed)
            m_appBloc.add(RouteUpdated{location});
    });
    router->setPagesObserver([routes = &noticeRoutes](const std::vector<RouterPage> &pages) {
        routes->pagesChanged(pages.size());
    });
    // The observer was attached only once the router existed, so the page count at that point is
    // handed over directly.
    noticeRoutes.pagesChanged(router->pages().size());
    // Read before the move below empties the local pointer.
    m_firstLocation = router->location();
    m_router = std::make_unique<AppRouterController>(std::move(router));
    m_router->setDeadEndListener([this](const std::string &location) {
        if (!m_disposed)
            m_appBloc.forgetRoute(location);
    });
    // The router is the connection's context object, so the connection ends with it and the
    // captured raw pointer is not used afterwards.
    QObject::connect(m_refresh.get(), &StreamValueListenableBase::valueChanged, m_router.get(),
                     [router = m_router.get()] { router->refresh(); });
    // A signed-out page of the parked account's teams goes home once the account is parked.
    m_parkedChanges = m_parked->watch().listen([this](const std::optional<ParkedAccount> &) {
        if (!m_disposed)
            m_router->refresh();
    });
}

AppRouting::~AppRouting()
{
    dispose();
}

void AppRouting::dispose()
{
    // The destructor calls this again after an explicit dispose; the second call does nothing.
    if (m_disposed)
        return;
    m_disposed = true;
    m_parkedChanges.cancel();
    m_discovery.cancel();
    m_refresh->dispose();
}

} // namespace zavro
