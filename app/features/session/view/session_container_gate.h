#pragma once

#include "app/features/session/session_kinds.h"
#include "app/features/session/view/session_deletion_cubit.h"

#include "core/log/zavro_logger.h"
#include "core/stream/subscription_bag.h"

#include <QObject>
#include <QPointer>
#include <QString>
#include <QtQmlIntegration/qqmlintegration.h>

#include <functional>
#include <memory>
#include <optional>
#include <string>

namespace zavro {

class AppNoticeCenter;
class PermissionContextSource;
class PermissionService;
class SceneContainerPageController;
class SessionRepository;

/// What the session gate reads. The App fills every field; a test may leave one empty.
struct SessionContainerGateServices
{
    std::shared_ptr<PermissionContextSource> permissions;
    std::shared_ptr<PermissionService> rules;
    /// The session's release to players and its deletion.
    std::shared_ptr<SessionRepository> sessions;
    std::shared_ptr<AppNoticeCenter> notices;
};

/// The gate in front of one session's workspace: refuses users who may not see the session's
/// team, makes a member who may only watch wait until the session is released to players (live,
/// as the coach switches it), and replaces the workspace when the session document is deleted,
/// closing the page with a notice when that happens while it is open. Only when all of this passes
/// does it hold the workspace page. Built by the workspace route; main thread only.
class SessionContainerGate : public QObject
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("built by the workspace route")
    Q_PROPERTY(zavro::session_kinds::GateView view READ view NOTIFY changed)
    Q_PROPERTY(zavro::SceneContainerPageController *page READ page NOTIFY changed)
    Q_MOC_INCLUDE("app/features/scene_container/view/scene_container_page_controller.h")
public:
    using PageFactory = std::function<std::unique_ptr<SceneContainerPageController>()>;
    /// How the gate leaves a session deleted while open: pop when the router can, else the
    /// entity page of the session's team.
    using Leave = std::function<void(const std::string &entityId)>;

    SessionContainerGate(std::string entityId, std::string sessionId,
                         SessionContainerGateServices services, PageFactory makePage, Leave leave,
                         QObject *parent = nullptr);
    ~SessionContainerGate() override;

    GateView view() const;
    SceneContainerPageController *page() const { return m_page.get(); }
    /// The workspace's state of the document; none without a session repository.
    SessionDeletionCubit *deletion() const { return m_deletion.get(); }

    /// Ends the watches and tears the workspace down.
    void close();

Q_SIGNALS:
    void changed();

private:
    enum class Content { Denied, Waiting, Workspace };
    void rebuild();
    void onPresence(SessionPresence presence);
    void closeDeletedSession();

    std::string m_entityId;
    std::string m_sessionId;
    SessionContainerGateServices m_services;
    PageFactory m_makePage;
    Leave m_leave;
    Content m_content = Content::Waiting;
    bool m_playerOnly = false;
    // For a member who may only watch: whether the watch delivered, and whether the session is
    // present and released.
    bool m_watching = false;
    bool m_watchDelivered = false;
    bool m_released = false;
    std::unique_ptr<SessionDeletionCubit> m_deletion;
    std::unique_ptr<SceneContainerPageController> m_page;
    SubscriptionBag m_subscriptions;
    Subscription m_releaseWatch;
    bool m_closed = false;
    ZavroLogger m_log{"SessionContainerView"};
};

} // namespace zavro
