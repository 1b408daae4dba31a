#pragma once

#include <QObject>
#include <QQmlParserStatus>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <memory>

namespace zavro {

class AppRouterController;
class SceneContainerPageController;
class SceneContainerRef;
class SceneContainerSource;
class ServiceLocator;
class SessionContainerGate;

/// The scene-container route's body: for its location (the route's whole location, as the router
/// shows it; any other route's location holds nothing) it holds the session gate of a session of
/// this system, or the workspace page of any other container with the source that fits it, or
/// nothing for a location that does not parse. A new location builds everything anew. Takes the
/// engine's services from the App. Main thread only.
class WorkspaceRouteHost : public QObject, public QQmlParserStatus
{
    Q_OBJECT
    Q_INTERFACES(QQmlParserStatus)
    QML_ELEMENT
    Q_PROPERTY(QString location READ location WRITE setLocation NOTIFY locationChanged)
    /// "none", "invalid", "session" or "scenes".
    Q_PROPERTY(QString kind READ kind NOTIFY changed)
    Q_PROPERTY(zavro::SessionContainerGate *gate READ gate NOTIFY changed)
    Q_PROPERTY(zavro::SceneContainerPageController *page READ page NOTIFY changed)
    Q_MOC_INCLUDE("app/features/session/view/session_container_gate.h")
    Q_MOC_INCLUDE("app/features/scene_container/view/scene_container_page_controller.h")
public:
    explicit WorkspaceRouteHost(QObject *parent = nullptr);
    /// A host over `locator` and `router` (which may be null), for tests.
    WorkspaceRouteHost(ServiceLocator &locator, AppRouterController *router,
                       QObject *parent = nullptr);
    ~WorkspaceRouteHost() override;

    QString location() const { return m_location; }
    void setLocation(const QString &location);
    QString kind() const { return m_kind; }
    SessionContainerGate *gate() const { return m_gate.get(); }
    SceneContainerPageController *page() const { return m_page.get(); }

    /// The header's back button: pops when the router can, else goes home.
    Q_INVOKABLE void leave();

    void classBegin() override {}
    void componentComplete() override;

    /// The source a container reads through; none for a kind no source is registered for.
    static std::shared_ptr<SceneContainerSource>
    sourceFor(const SceneContainerRef &ref, bool importedSession, ServiceLocator &locator);

Q_SIGNALS:
    void locationChanged();
    void changed();

private:
    void rebuild();
    void tearDown();

    ServiceLocator *m_locator = nullptr;
    AppRouterController *m_router = nullptr;
    QString m_location;
    QString m_kind = QStringLiteral("none");
    bool m_complete = false;
    std::unique_ptr<SessionContainerGate> m_gate;
    std::unique_ptr<SceneContainerPageController> m_page;
};

} // namespace zavro
