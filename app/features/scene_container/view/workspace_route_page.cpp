/*
 * Describes the workspace page to the router and builds the objects it runs on.
 * `workspaceRoutePage` returns a description whose `containers` function calls
 * `workspaceRouteContainers` later; that one picks a source, makes a session gate or a page
 * controller, and hands both objects and properties back. Required services are fetched with a
 * throwing lookup, and a failure there becomes an `InvalidRoute` page instead of leaving the
 * function. Navigation out of the workspace goes through one `WorkspaceRouteExit`, which the gate
 * and page callbacks hold weakly and which is therefore stored last among the owned objects.
 */
#include "app/features/scene_container/view/workspace_route_page.h"

#include "app/features/scene_container/scene_container_kinds.h"

#include "app/features/box_auth/box_admin_auth_controller.h"
#include "app/features/collection/collection_list_cubit.h"
#include "app/features/scene_container/view/scene_container_page_controller.h"
#include "app/features/scene_container/view/scene_container_page_lookup.h"
#include "app/features/session/view/session_container_gate.h"
#include "app/features/sharing/session_share_content.h"
#include "app/routing/app_route.h"
#include "app/routing/app_router_controller.h"
#include "app/routing/route_page.h"
#include "app/shared/notices/app_notice_center.h"
#include "data/repositories/scene_container/collection_container_source_impl.h"
#include "data/repositories/scene_container/imported_session_container_source_impl.h"
#include "data/repositories/scene_container/inbox_scenes_container_source_impl.h"
#include "data/repositories/scene_container/my_scenes_container_source_impl.h"
#include "data/repositories/scene_container/opponent_container_source_impl.h"
#include "data/repositories/scene_container/session_container_source_impl.h"
#include "domain/features/entities/watch_listed_sessions_use_case.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/scene_container/listed_sessions_container_source.h"
#include "domain/features/sessions/repositories/session_repository.h"

#include "core/locator/service_locator.h"
#include "core/log/zavro_logger.h"

#include <QTimer>

namespace zavro {

namespace {

const ZavroLogger &routeLog()
{
    // Built on the first call and shared by later ones.
    static const ZavroLogger log("WorkspaceRoute");
    return log;
}

// Wraps the pointer as a plain `QObject *` whatever its class, so a missing gate or page still
// reaches the page as a property holding null.
QVariant workspaceObject(QObject *value)
{
    return QVariant::fromValue(value);
}

} // namespace

SceneContainerPageServices sceneContainerPageServicesFrom(ServiceLocator &locator)
{
    auto services = sceneContainerPageServicesWith(locator, locator);
    // Beside the lookup list: the share content's header needs the Quick module, which the
    // lookup list's test users do not link.
    services.menu.shareContent = [&locator] { return SessionShareContentServices::from(locator); };
    // The App's root shows the one box admin sign-in dialog; the opener reaches it.
    if (auto opener = locator.getIfRegistered<BoxAdminSignInOpener>())
        services.signInAsBoxAdmin = [opener] { opener->openForCurrentBox(); };
    // Every call makes a new cubit for the given entity, owned by the caller.
    services.collections = [&locator](const std::string &entityId) {
        return std::make_unique<CollectionListCubit>(entityId,
                                                     CollectionListServices::from(locator));
    };
    return services;
}

SessionContainerGateServices sessionGateServicesFrom(ServiceLocator &locator)
{
    // All four lookups are required ones: a missing registration throws out of this function, so
    // no half-filled struct is returned.
    SessionContainerGateServices services;
    services.permissions = locator.get<PermissionContextSource>();
    services.rules = locator.get<PermissionService>();
    services.sessions = locator.get<SessionRepository>();
    services.notices = locator.get<AppNoticeCenter>();
    return services;
}

namespace {

/// A session's workspace: its gate builds the page once the user may see the session. The
/// page's services are taken now, so that a missing one fails the route, not a later rebuild.
std::unique_ptr<SessionContainerGate> sessionGate(ServiceLocator &locator,
                                                  const SessionContainerPage &session,
                                                  std::shared_ptr<SceneContainerSource> source,
                                                  QPointer<WorkspaceRouteExit> exit)
{
    const SceneContainerRef ref{SessionContainerRef{session.entityId, session.sessionId}};
    // Both service sets are collected while the arguments are evaluated, before a gate exists. If
    // one is missing, the exception passes through here to the catch in
    // `workspaceRouteContainers`, and no gate is left behind.
    return std::make_unique<SessionContainerGate>(
        session.entityId, session.sessionId, sessionGateServicesFrom(locator),
        [ref, source = std::move(source), services = sceneContainerPageServicesFrom(locator),
         exit] {
            // Source and services are copied out of the capture, not moved, so the gate can call
            // this factory again and get an equally equipped page.
            auto page = std::make_unique<SceneContainerPageController>(
                source, std::make_unique<WorkspacePageBuilder>(ref, services));
            // Goes through `goLater` because the call comes from inside the page that the
            // navigation destroys. Once the exit is gone the callback does nothing.
            page->setNavigator([exit](const std::string &location) {
                if (exit)
                    exit->goLater(location);
            });
            page->setPusher([exit](const std::string &location) {
                if (exit)
                    exit->push(location);
            });
            return page;
        },
        [exit](const std::string &entityId) {
            if (exit)
                exit->leaveToTeam(entityId);
        });
}

} // namespace

WorkspaceRouteExit::WorkspaceRouteExit(AppRouterController *router, QObject *parent)
    : QObject(parent), m_router(router)
{}

void WorkspaceRouteExit::leave()
{
    // `m_router` is a `QPointer`, so this covers a router destroyed since construction as well as
    // one that was null from the start.
    if (!m_router)
        return;
    // A workspace placed by go (a share link) has nothing under it to pop back to.
    if (m_router->canPop())
        m_router->pop();
    else
        m_router->go(QString::fromStdString(HomeRoute{}.location()));
}

// Goes to the home location even when the router could pop, unlike `leave`.
void WorkspaceRouteExit::goHome()
{
    if (m_router)
        m_router->go(QString::fromStdString(HomeRoute{}.location()));
}

void WorkspaceRouteExit::cannotShow(const QString &location)
{
    // After the caller's binding has settled: going home tears this page down.
    QPointer<WorkspaceRouteExit> self(this);
    // Passing `this` as context drops the call if the exit is destroyed before the event loop gets
    // to it. The router is tested again inside, since it may have gone in the meantime.
    QTimer::singleShot(0, this, [self, location] {
        if (self && self->m_router)
            self->m_router->cannotShow(location);
    });
}

// Acts at once, without the delay of `goLater`. `entityId` matters only when the router cannot
// pop.
void WorkspaceRouteExit::leaveToTeam(const std::string &entityId)
{
    if (!m_router)
        return;
    if (m_router->canPop())
        m_router->pop();
    else
        m_router->go(QString::fromStdString(EntityRoute{entityId}.location()));
}

void WorkspaceRouteExit::goLater(const std::string &location)
{
    QPointer<WorkspaceRouteExit> self(this);
    // The location is copied into the closure: the caller's reference may no longer be valid when
    // the timer fires.
    QTimer::singleShot(0, this, [self, location] {
        if (self && self->m_router)
            self->m_router->go(QString::fromStdString(location));
    });
}

void WorkspaceRouteExit::push(const std::string &location)
{
    if (m_router)
        m_router->push(QString::fromStdString(location));
}

// Can fail in two ways. A source that is not registered throws from `get`, while a ref of a kind
// not tested here returns null. `workspaceRouteContainers` ends with `InvalidRoute` for both, but
// logs only the exception.
std::shared_ptr<SceneContainerSource>
workspaceSourceFor(const SceneContainerRef &ref, bool importedSession, ServiceLocator &locator)
{
    // Has to come first: the flag overrides whatever kind the ref has.
    if (importedSession)
        return locator.get<ImportedSessionContainerSourceImpl>();
    if (ref.as<SessionContainerRef>())
        return locator.get<SessionContainerSourceImpl>();
    if (ref.as<CollectionContainerRef>())
        return locator.get<CollectionContainerSourceImpl>();
    if (ref.as<MyScenesContainerRef>())
        return locator.get<MyScenesContainerSourceImpl>();
    if (ref.as<InboxScenesContainerRef>())
        return locator.get<InboxScenesContainerSourceImpl>();
    if (ref.as<OpponentContainerRef>()) {
        // A link alone opens it: only the games the team list shows the user, so a player-only
        // member sees no scene of a game not released to players.
        return std::make_shared<ListedSessionsContainerSource>(
            locator.get<OpponentContainerSourceImpl>(), locator.get<WatchListedSessionsUseCase>());
    }
    return nullptr;
}

PageContainers workspaceRouteContainers(ServiceLocator &locator, AppRouterController *router,
                                        const SceneContainerRoute &route)
{
    PageContainers built;
    // Made before the gate and the page, so that their callbacks can point to it, yet handed to
    // `built.owned` after them.
    auto exit = std::make_unique<WorkspaceRouteExit>(router);
    QPointer<WorkspaceRouteExit> exits(exit.get());
    // These raw pointers only feed the properties below; ownership lies with `built.owned`.
    QObject *gate = nullptr;
    QObject *page = nullptr;
    // The kind stays `InvalidRoute` unless a branch below runs to its end, so a null source needs
    // no handling of its own.
    auto kind = RouteKind::InvalidRoute;
    const auto choice = sceneContainerPage(route);
    // Covers the source, the services and the constructors alike, so a missing service deep in the
    // page's set is reported the same way as a missing source.
    try {
        if (const auto *session = std::get_if<SessionContainerPage>(&choice)) {
            const SceneContainerRef ref{SessionContainerRef{session->entityId, session->sessionId}};
            if (auto source = workspaceSourceFor(ref, false, locator)) {
                // The pointer is taken before `opened` is moved into the owned list, and the kind
                // is set last, once the gate is in place.
                auto opened = sessionGate(locator, *session, std::move(source), exits);
                gate = opened.get();
                built.owned.push_back(std::move(opened));
                kind = RouteKind::SessionRoute;
            }
        } else if (const auto *scenes = std::get_if<ScenesContainerPage>(&choice)) {
            const bool imported = scenes->source == SceneContainerSourceKind::ImportedSession;
            if (auto source = workspaceSourceFor(scenes->ref, imported, locator)) {
                auto opened = std::make_unique<SceneContainerPageController>(
                    std::move(source), std::make_unique<WorkspacePageBuilder>(
                                           scenes->ref, sceneContainerPageServicesFrom(locator)));
                page = opened.get();
                built.owned.push_back(std::move(opened));
                kind = RouteKind::ScenesRoute;
            }
        }
    } catch (const std::exception &e) {
        // The page says it cannot open the container rather than staying empty.
        routeLog().error("The container " + route.refLocation + " could not be opened",
                         ErrorInfo(e));
        // Drops whatever was already stored and resets the pointers with it, so that no property
        // refers to a destroyed object.
        built.owned.clear();
        gate = nullptr;
        page = nullptr;
        kind = RouteKind::InvalidRoute;
    }
    // All four properties are set in every outcome. For a collection, `kind` is the number of
    // `ScenesRoute`, `page` is the controller and `gate` is null; after a failure both are null
    // and `exit` alone is usable.
    built.properties.insert(QStringLiteral("kind"), static_cast<int>(kind));
    built.properties.insert(QStringLiteral("gate"), workspaceObject(gate));
    built.properties.insert(QStringLiteral("page"), workspaceObject(page));
    // Read while `exit` still owns the object; the move below empties it.
    built.properties.insert(QStringLiteral("exit"), workspaceObject(exit.get()));
    // Last, so that the gate and the page go before the exit their callbacks reach.
    built.owned.push_back(std::move(exit));
    return built;
}

RoutedPage workspaceRoutePage(const PageInputs &inputs, const SceneContainerRoute &route,
                              const std::string &location)
{
    RoutedPage page;
    page.type = QStringLiteral("WorkspaceRoute");
    // The key is built from the ref, not from the full location. Two locations with the same
    // `refLocation` give the same key and differ only in the `location` property.
    page.key = page.type + QLatin1Char('/') + QString::fromStdString(route.refLocation);
    page.properties.insert(QStringLiteral("location"), QString::fromStdString(location));
    page.properties.insert(QStringLiteral("refLocation"),
                           QString::fromStdString(route.refLocation));
    // Runs after this function has returned, so it keeps its own copy of the route and does not
    // hold `inputs`. The router is held weakly and arrives as null if it is gone by then; the
    // locator is a reference and must still exist.
    page.containers = [&locator = inputs.locator, router = QPointer(inputs.router), route] {
        return workspaceRouteContainers(locator, router, route);
    };
    return page;
}

} // namespace zavro

#include "moc_workspace_route_page.cpp"
