/*
 * Translates the session document's stream into a SessionPresence, using the current state as the
 * memory of whether the document was seen alive.
 */
#include "app/features/session/view/session_deletion_cubit.h"

#include "domain/features/sessions/repositories/session_repository.h"

namespace zavro {

SessionDeletionCubit::SessionDeletionCubit(std::string sessionId, SessionRepository &sessions,
                                           QObject *parent)
    : Cubit(SessionPresence::Unknown, parent), m_sessionId(std::move(sessionId))
{
    bag(sessions.watchById(m_sessionId)
            .listen([this](const Result<std::optional<SessionV2>> &value) {
                if (!value.ok()) {
                    logger().warning("session " + m_sessionId +
                                     " watch failed: " + value.failure().toString());
                    return;
                }
                // A missing document says nothing about a deletion.
                if (!value.value())
                    return;
                const auto current = state();
                if (!value.value()->isDeleted) {
                    setState(SessionPresence::Live);
                    return;
                }
                // Live followed by a deleted document gives DeletedWhileOpen, while a deleted
                // first document gives Deleted. Further deleted documents match neither branch, so
                // the distinction survives repeated deliveries.
                if (current == SessionPresence::Live)
                    setState(SessionPresence::DeletedWhileOpen);
                else if (current == SessionPresence::Unknown)
                    setState(SessionPresence::Deleted);
            }));
}

} // namespace zavro

#include "moc_session_deletion_cubit.cpp"
