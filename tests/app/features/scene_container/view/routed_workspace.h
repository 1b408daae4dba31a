#pragma once

#include "app/features/scene_container/view/scene_container_page_controller.h"
#include "app/features/scene_container/view/scene_container_page_services.h"
#include "app/features/scene_container/view/workspace_route_page.h"
#include "app/features/session/view/session_container_gate.h"
#include "app/routing/app_route.h"
#include "core/locator/service_locator.h"

#include <gtest/gtest.h>

#include <QMetaEnum>
#include <QString>

namespace zavro::test {

/// The workspace route's containers for one location at a time, built by the function the page
/// factory builds them with; a new location closes the old containers first, as the root view's
/// page slot does. Main thread only.
class RoutedWorkspace
{
public:
    explicit RoutedWorkspace(ServiceLocator &locator, AppRouterController *router = nullptr)
        : m_locator(locator), m_router(router)
    {}
    ~RoutedWorkspace() { close(); }
    RoutedWorkspace(const RoutedWorkspace &) = delete;
    RoutedWorkspace &operator=(const RoutedWorkspace &) = delete;

    /// Opens a scene-container route's location; an empty one only closes.
    void setLocation(const QString &location)
    {
        close();
        if (location.isEmpty())
            return;
        const auto match = matchRouteLocation(location.toStdString());
        ASSERT_TRUE(match.ok()) << location.toStdString();
        const auto *route = std::get_if<SceneContainerRoute>(&match.value().route);
        ASSERT_NE(route, nullptr) << location.toStdString();
        // A fixture that lacks a service the App registers would only see "invalid": name it.
        try {
            (void)sceneContainerPageServicesFrom(m_locator);
            (void)sessionGateServicesFrom(m_locator);
        } catch (const std::exception &e) {
            ADD_FAILURE() << "the workspace's services: " << e.what();
        }
        m_built = workspaceRouteContainers(m_locator, m_router, *route);
    }

    /// The `RouteKind`'s name ("SessionRoute", "ScenesRoute" or "InvalidRoute") while open;
    /// "none" otherwise.
    QString kind() const
    {
        return m_built.owned.empty()
                   ? QStringLiteral("none")
                   : QString::fromLatin1(QMetaEnum::fromType<RouteKind>().valueToKey(
                         m_built.properties.value(QStringLiteral("kind")).toInt()));
    }
    /// The properties the containers hand to the route page.
    const QVariantMap &properties() const { return m_built.properties; }
    SessionContainerGate *gate() const { return property<SessionContainerGate>("gate"); }
    SceneContainerPageController *page() const
    {
        return property<SceneContainerPageController>("page");
    }

    /// Closes the containers; QML lets go of them with deferred deletes, so they go after.
    void close()
    {
        for (auto &container : m_built.owned) {
            if (auto *gate = qobject_cast<SessionContainerGate *>(container.get()))
                gate->close();
            if (auto *page = qobject_cast<SceneContainerPageController *>(container.get()))
                page->close();
            container.release()->deleteLater();
        }
        m_built = {};
    }

private:
    template <typename T> T *property(const char *name) const
    {
        return qobject_cast<T *>(
            m_built.properties.value(QString::fromLatin1(name)).value<QObject *>());
    }

    ServiceLocator &m_locator;
    AppRouterController *m_router = nullptr;
    PageContainers m_built;
};

} // namespace zavro::test
