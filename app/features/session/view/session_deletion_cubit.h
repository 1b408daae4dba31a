#pragma once

#include "core/state/cubit.h"

#include <string>

namespace zavro {

class SessionRepository;

/// What is known about the open session's document.
enum class SessionPresence {
    /// Nothing received yet.
    Unknown,
    /// The document exists and is not deleted.
    Live,
    /// The first document received was already deleted.
    Deleted,
    /// The document turned deleted after it had been seen alive.
    DeletedWhileOpen,
};

/// Watches whether the open session is deleted, by another device or by this one, while its
/// workspace is shown. Starts watching at construction; close() ends the watch. A failing watch
/// is logged and keeps the state. Main thread only; owned by the session gate.
class SessionDeletionCubit : public Cubit<SessionPresence>
{
    Q_OBJECT
public:
    SessionDeletionCubit(std::string sessionId, SessionRepository &sessions,
                         QObject *parent = nullptr);

private:
    std::string m_sessionId;
};

} // namespace zavro
