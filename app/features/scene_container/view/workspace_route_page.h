#pragma once

#include "app/routing/routed_page.h"

#include <QObject>
#include <QPointer>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>
#include <string>

namespace zavro {

class AppRouterController;
class SceneContainerRef;
class SceneContainerSource;
class ServiceLocator;
struct SceneContainerRoute;
struct SceneContainerPageServices;
struct SessionContainerGateServices;

/// Where the workspace goes when the user leaves it. Owned with the workspace page's
/// containers; a null router (tests) goes nowhere. Main thread only.
class WorkspaceRouteExit : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the page factory with the workspace's containers")
public:
    explicit WorkspaceRouteExit(AppRouterController *router, QObject *parent = nullptr);

    /// The header's back button: pops when the router can, else goes home.
    Q_INVOKABLE void leave();
    /// The way out of a page that cannot show its container.
    Q_INVOKABLE void goHome();
    /// The page cannot show the container at `location` to this user: the App does not open it
    /// again at its next start.
    Q_INVOKABLE void cannotShow(const QString &location);
    /// A session deleted while open: pops when the router can, else opens its team.
    void leaveToTeam(const std::string &entityId);
    /// Another location of the App, after the caller's own call has returned (it tears the
    /// workspace down).
    void goLater(const std::string &location);
    /// A location over the workspace, to come back to it.
    void push(const std::string &location);

private:
    QPointer<AppRouterController> m_router;
};

/// The workspace page's services, from the App's registration; a missing one throws with its
/// name.
SceneContainerPageServices sceneContainerPageServicesFrom(ServiceLocator &locator);

/// The session gate's services, from the App's registration.
SessionContainerGateServices sessionGateServicesFrom(ServiceLocator &locator);

/// The source a container of `ref` reads through; none for a kind the App has no source for.
/// `importedSession` picks the inbox's copy of a shared session.
std::shared_ptr<SceneContainerSource>
workspaceSourceFor(const SceneContainerRef &ref, bool importedSession, ServiceLocator &locator);

/// The workspace page's containers for `route`, as the properties the page takes: "kind", a
/// `RouteKind` as its number, is `SessionRoute` with the session's "gate", `ScenesRoute` with the
/// "page" of any other container, or `InvalidRoute` with neither when the App cannot open the ref
/// (it does not parse, no source reads its kind, or its source cannot be built); "exit" always.
/// `router` may be null.
PageContainers workspaceRouteContainers(ServiceLocator &locator, AppRouterController *router,
                                        const SceneContainerRoute &route);

/// The scene-container route's page: one page per container ref, so that another ref builds
/// its containers anew and the same ref at a new location only updates `location`.
RoutedPage workspaceRoutePage(const PageInputs &inputs, const SceneContainerRoute &route,
                              const std::string &location);

} // namespace zavro
