/*
 * Turns a route location into the object behind the workspace: a session gate, or a page
 * controller for another kind of container. Setting the location or finishing QML construction
 * leads to `rebuild`, which first empties the host through `tearDown`, then parses the location,
 * picks a source with `sourceFor` and stores what it built. `m_kind`, `m_gate` and `m_page` change
 * together and are announced by `changed`, so views see one consistent state. Nothing is built
 * until `m_complete` is set and a locator is known. The callbacks given to the gate reach the host
 * through a `QPointer`, because the gate is deleted later and can outlast it.
 */
#include "app/features/scene_container/view/workspace_route_host.h"

#include "app/app/app.h"
#include "app/features/scene_container/view/scene_container_page_controller.h"
#include "app/features/session/view/session_container_gate.h"
#include "app/routing/app_route.h"
#include "app/routing/app_router_controller.h"
#include "app/routing/route_page.h"
#include "data/repositories/scene_container/collection_container_source_impl.h"
#include "data/repositories/scene_container/imported_session_container_source_impl.h"
#include "data/repositories/scene_container/inbox_scenes_container_source_impl.h"
#include "data/repositories/scene_container/my_scenes_container_source_impl.h"
#include "data/repositories/scene_container/opponent_container_source_impl.h"
#include "data/repositories/scene_container/session_container_source_impl.h"
#include "domain/features/entities/watch_listed_sessions_use_case.h"
#include "domain/features/scene_container/listed_sessions_container_source.h"

#include "core/locator/service_locator.h"

#include <QQmlEngine>
#include <QTimer>

namespace zavro {

WorkspaceRouteHost::WorkspaceRouteHost(QObject *parent) : QObject(parent) {}

// Starts out complete, since no QML engine has to call `componentComplete` here: the first
// `setLocation` builds at once.
WorkspaceRouteHost::WorkspaceRouteHost(ServiceLocator &locator, AppRouterController *router,
                                       QObject *parent)
    : QObject(parent), m_locator(&locator), m_router(router), m_complete(true)
{}

WorkspaceRouteHost::~WorkspaceRouteHost()
{
    tearDown();
}

void WorkspaceRouteHost::componentComplete()
{
    // A locator passed to the constructor is kept. Without an engine or an App it stays null, and
    // `rebuild` then leaves the kind at "none".
    if (!m_locator) {
        if (auto *engine = qmlEngine(this)) {
            if (auto *app = App::of(*engine)) {
                m_locator = &app->locator();
                m_router = app->router();
            }
        }
    }
    // Must be set before the call below, which returns early otherwise. A location bound during
    // construction was only stored until now and is built here.
    m_complete = true;
    rebuild();
}

void WorkspaceRouteHost::setLocation(const QString &location)
{
    // An unchanged location keeps the open gate or page with its state; without this check every
    // repeated assignment would tear it down.
    if (location == m_location)
        return;
    m_location = location;
    // Handlers of this signal still see the old gate and page, as those are replaced only by the
    // rebuild that follows.
    Q_EMIT locationChanged();
    rebuild();
}

void WorkspaceRouteHost::tearDown()
{
    // The views let go of the old page first; then it tears down.
    auto gate = std::move(m_gate);
    auto page = std::move(m_page);
    // Both members are already empty here, so a view that reads `gate` or `page` on `changed` gets
    // null while the old objects still live in the local variables.
    m_kind = QStringLiteral("none");
    Q_EMIT changed();
    // QML releases the old views with deferred deletes; the containers go after them.
    if (gate) {
        gate->close();
        gate.release()->deleteLater();
    }
    if (page) {
        page->close();
        page.release()->deleteLater();
    }
}

std::shared_ptr<SceneContainerSource> WorkspaceRouteHost::sourceFor(const SceneContainerRef &ref,
                                                                    bool importedSession,
                                                                    ServiceLocator &locator)
{
    // The flag is tested before the ref's kind, so an imported session never reads through the
    // source of an ordinary one.
    if (importedSession)
        return locator.getIfRegistered<ImportedSessionContainerSourceImpl>();
    if (ref.as<SessionContainerRef>())
        return locator.getIfRegistered<SessionContainerSourceImpl>();
    if (ref.as<CollectionContainerRef>())
        return locator.getIfRegistered<CollectionContainerSourceImpl>();
    if (ref.as<MyScenesContainerRef>())
        return locator.getIfRegistered<MyScenesContainerSourceImpl>();
    if (ref.as<InboxScenesContainerRef>())
        return locator.getIfRegistered<InboxScenesContainerSourceImpl>();
    if (ref.as<OpponentContainerRef>()) {
        // A link alone opens it: only the games the team list shows the user, so a player-only
        // member sees no scene of a game not released to players. Without the list's decision
        // nothing is shown rather than everything.
        auto games = locator.getIfRegistered<OpponentContainerSourceImpl>();
        auto listed = locator.getIfRegistered<WatchListedSessionsUseCase>();
        if (!games || !listed)
            return nullptr;
        return std::make_shared<ListedSessionsContainerSource>(std::move(games), std::move(listed));
    }
    return nullptr;
}

void WorkspaceRouteHost::rebuild()
{
    if (!m_complete)
        return;
    // Runs before the location is looked at, so a location that is empty, does not parse or
    // belongs to another route leaves the host at "none". "invalid" is kept for a scene container
    // route that has no page or source.
    tearDown();
    if (!m_locator || m_location.isEmpty())
        return;
    const auto match = matchRouteLocation(m_location.toStdString());
    if (!match.ok())
        return;
    const auto *route = std::get_if<SceneContainerRoute>(&match.value().route);
    if (!route)
        return;
    const auto choice = sceneContainerPage(*route);
    ServiceLocator &locator = *m_locator;
    if (const auto *session = std::get_if<SessionContainerPage>(&choice)) {
        const SceneContainerRef ref{SessionContainerRef{session->entityId, session->sessionId}};
        auto source = sourceFor(ref, false, locator);
        if (!source) {
            m_kind = QStringLiteral("invalid");
            Q_EMIT changed();
            return;
        }
        QPointer<WorkspaceRouteHost> self(this);
        // The gate calls this factory when it wants the page. Ref and source are captured by
        // value, so each page it builds reads through the same source; the locator is captured by
        // reference and has to outlive the gate.
        m_gate = std::make_unique<SessionContainerGate>(
            session->entityId, session->sessionId, locator,
            [ref, source, &locator, self] {
                auto page = std::make_unique<SceneContainerPageController>(ref, source, locator);
                // Another session opens after the page's own call has returned: going there
                // tears this page down.
                page->setNavigator([self](const std::string &location) {
                    QTimer::singleShot(0, self, [self, location] {
                        if (self && self->m_router)
                            self->m_router->go(QString::fromStdString(location));
                    });
                });
                // Unlike the navigator above, this calls the router directly, without waiting for
                // the event loop.
                page->setPusher([self](const std::string &location) {
                    if (self && self->m_router)
                        self->m_router->push(QString::fromStdString(location));
                });
                return page;
            },
            [self](const std::string &entityId) {
                if (!self || !self->m_router)
                    return;
                // The team's page is opened only when there is nothing to pop back to.
                if (self->m_router->canPop())
                    self->m_router->pop();
                else
                    self->m_router->go(QString::fromStdString(EntityRoute{entityId}.location()));
            });
        m_kind = QStringLiteral("session");
    } else if (const auto *scenes = std::get_if<ScenesContainerPage>(&choice)) {
        // For an imported session the flag is true and the ref's kind is not consulted; for a
        // collection it is false and the ref decides.
        auto source = sourceFor(
            scenes->ref, scenes->source == SceneContainerSourceKind::ImportedSession, locator);
        if (!source) {
            m_kind = QStringLiteral("invalid");
            Q_EMIT changed();
            return;
        }
        m_page = std::make_unique<SceneContainerPageController>(scenes->ref, source, locator);
        m_kind = QStringLiteral("scenes");
    } else {
        m_kind = QStringLiteral("invalid");
    }
    // A successful rebuild emits `changed` twice: first with "none" from `tearDown`, then here
    // with the new kind and its object.
    Q_EMIT changed();
}

void WorkspaceRouteHost::leave()
{
    if (!m_router)
        return;
    // A workspace placed by go (a share link) has nothing under it to pop back to.
    if (m_router->canPop())
        m_router->pop();
    else
        m_router->go(QString::fromStdString(HomeRoute{}.location()));
}

} // namespace zavro

#include "moc_workspace_route_host.cpp"
