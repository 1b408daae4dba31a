/*
 * Subscribes an open session to its channel and projector and takes a hold on its player, then
 * undoes each part in a separate call. The constructor copies the id and shared services, so the
 * later calls no longer need the builder. The task set is kept by reference and must outlive this
 * object's use of it.
 */
#include "app/features/scene_container/view/open_session_ties.h"

#include "app/features/scene_container/view/workspace_page_builder.h"
#include "app/shared/services/sport_engine_projector_runner.h"
#include "data/services/push/session_sync_channel_subscriber.h"
#include "domain/features/downloads/open_session_players.h"
#include "domain/features/voice/active_voice_session.h"

#include "core/async/task_set.h"

namespace zavro {

OpenSessionTies::OpenSessionTies(const WorkspacePageBuilder &builder, TaskSet &tasks)
    : m_tasks(tasks)
{
    const auto *session = builder.ref().as<SessionContainerRef>();
    // For another container every member stays empty, which turns each later method into a no-op.
    if (!session)
        return;
    const auto &services = builder.services();
    m_sessionId = session->sessionId;
    m_channels = services.channels;
    m_projector = services.projector;
    m_voice = services.voice;
    if (m_channels)
        m_tasks.start(m_channels->subscribeToSession(session->sessionId));
    if (m_projector)
        m_projector->subscribeToSession(session->sessionId);
    if (const auto &players = services.openPlayers)
        m_hold = std::make_unique<OpenSessionPlayerHold>(players->hold(session->sessionId));
}

// Does not unsubscribe or leave the voice channel; the owner has to call those steps itself before
// this.
OpenSessionTies::~OpenSessionTies() = default;

void OpenSessionTies::releaseHold()
{
    if (m_hold)
        m_hold->release();
}

void OpenSessionTies::leaveVoice()
{
    if (m_sessionId && m_voice)
        m_voice->leaveIfSession(*m_sessionId);
}

void OpenSessionTies::unsubscribe()
{
    if (!m_sessionId)
        return;
    if (m_channels)
        m_tasks.start(m_channels->unsubscribeFromSession(*m_sessionId));
    if (m_projector)
        m_tasks.start(m_projector->unsubscribeFromSession(*m_sessionId));
}

} // namespace zavro
