/*
 * Decides which of four views stands in front of a session and creates or tears down the workspace
 * page to match. Permission changes, release answers and deletion states all lead to rebuild(),
 * which works out m_content, then lets view() put a deletion above it. The page exists only while
 * view() gives GateWorkspace. m_closed makes late callbacks return without effect once close() has
 * begun.
 */
#include "app/features/session/view/session_container_gate.h"

#include "app/features/scene_container/view/scene_container_page_controller.h"
#include "app/shared/notices/app_notice_center.h"
#include "app/shared/notices/app_notice_spec.h"
#include "domain/features/account/entity_membership.h"
#include "domain/features/permissions/permission_context_source.h"
#include "domain/features/permissions/permission_service.h"
#include "domain/features/sessions/repositories/session_repository.h"

#include <QTimer>

namespace zavro {

SessionContainerGate::SessionContainerGate(std::string entityId, std::string sessionId,
                                           SessionContainerGateServices services,
                                           PageFactory makePage, Leave leave, QObject *parent)
    : QObject(parent), m_entityId(std::move(entityId)), m_sessionId(std::move(sessionId)),
      m_services(std::move(services)), m_makePage(std::move(makePage)), m_leave(std::move(leave))
{
    // The deletion's state is part of every view, the first included.
    m_deletion = std::make_unique<SessionDeletionCubit>(m_sessionId, *m_services.sessions);
    // The cubit must exist before the first rebuild(), since view() reads its state.
    connect(m_deletion.get(), &SessionDeletionCubit::stateChanged, this,
            [this] { onPresence(m_deletion->state()); });
    m_subscriptions.bag(
        m_services.permissions->watch().listen([this](const PermissionContext &) { rebuild(); }));
    rebuild();
}

SessionContainerGate::~SessionContainerGate()
{
    close();
}

void SessionContainerGate::close()
{
    if (m_closed)
        return;
    // Set before anything is torn down, so that a callback or signal handler that reaches
    // rebuild(), onPresence() or close() from here on returns at once.
    m_closed = true;
    m_subscriptions.resetBag();
    m_releaseWatch.cancel();
    if (m_page) {
        // The page is moved out before the signal, so bindings read a null page before the old one
        // is closed. The delete is deferred for the views that may still be letting go of it.
        auto gone = std::move(m_page);
        Q_EMIT changed();
        gone->close();
        gone.release()->deleteLater();
    }
    m_deletion->close();
}

GateView SessionContainerGate::view() const
{
    // Deletion outranks permission and release. Unknown and Live both fall through to m_content,
    // so the workspace does not wait for the document's first answer.
    if (m_deletion->state() == SessionPresence::Deleted ||
        m_deletion->state() == SessionPresence::DeletedWhileOpen)
        return GateView::GateDeleted;
    switch (m_content) {
    case Content::Denied: return GateView::GateDenied;
    case Content::Waiting: return GateView::GateWaiting;
    case Content::Workspace: break;
    }
    return GateView::GateWorkspace;
}

void SessionContainerGate::rebuild()
{
    if (m_closed)
        return;
    const auto context = m_services.permissions->current();
    const bool allowed =
        m_services.rules->decide(context, Permission::ViewEntity, EntityScope{m_entityId})
            .isAllowed();
    // A user without a membership in this entity does not count as player-only; the permission
    // decision alone applies then.
    const auto membership = context.membershipFor(m_entityId);
    m_playerOnly = membership && membership->isPlayerOnly();

    Content next = Content::Workspace;
    if (!allowed) {
        next = Content::Denied;
    } else if (m_playerOnly) {
        // A member who may only watch waits for the release. The watch answers while it is
        // being started: it is marked as started first, so that its first answer does not start
        // it again.
        if (!m_watching) {
            m_watching = true;
            m_releaseWatch = m_services.sessions->watchById(m_sessionId)
                                 .listen([this](const Result<std::optional<SessionV2>> &value) {
                                     m_watchDelivered = true;
                                     // A failed watch, a missing session and a session without
                                     // playerAccess all count as not released.
                                     m_released =
                                         value.ok() && value.value() && value.value()->playerAccess;
                                     rebuild();
                                 });
        }
        // Read after the watch has started, so an answer delivered during listen() already counts.
        // No answer yet gives Waiting, playerAccess false gives Denied, and true gives Workspace.
        next = !m_watchDelivered ? Content::Waiting
                                 : (m_released ? Content::Workspace : Content::Denied);
    } else {
        // Resetting the flags makes a member who becomes player-only again wait for a new answer
        // instead of reusing the old one.
        m_releaseWatch.cancel();
        m_watching = false;
        m_watchDelivered = false;
    }
    // Must be stored before view() is called, which reads it.
    m_content = next;
    const bool showsWorkspace = view() == GateView::GateWorkspace;
    // The page is made once and kept through later rebuilds for as long as the workspace shows.
    if (showsWorkspace && !m_page && m_makePage)
        m_page = m_makePage();
    if (!showsWorkspace && m_page) {
        auto gone = std::move(m_page);
        Q_EMIT changed();
        gone->close();
        // QML releases the workspace's views with deferred deletes; the page goes after them.
        gone.release()->deleteLater();
        // changed() has already been sent above, with the page gone and the new view in place.
        return;
    }
    Q_EMIT changed();
}

void SessionContainerGate::onPresence(SessionPresence presence)
{
    if (m_closed)
        return;
    // The workspace is torn down before the notice and the departure. A session found deleted at
    // first only shows the deleted view and is not left automatically.
    rebuild();
    if (presence == SessionPresence::DeletedWhileOpen)
        closeDeletedSession();
}

void SessionContainerGate::closeDeletedSession()
{
    m_services.notices->upsert(
        AppNoticeSpec::transient("session-deleted-remotely-" + m_sessionId,
                                 tr("This session has been deleted.").toStdString()));
    // After the current frame, and only while the gate is still shown.
    QPointer<SessionContainerGate> self(this);
    // With this as its context, the timer is dropped if the gate is destroyed. The m_closed check
    // covers a gate that is closed but not yet deleted.
    QTimer::singleShot(0, this, [self] {
        if (self && !self->m_closed && self->m_leave)
            self->m_leave(self->m_entityId);
    });
}

} // namespace zavro

#include "moc_session_container_gate.cpp"
