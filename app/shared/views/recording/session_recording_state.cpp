/*
 * Folds each box state it receives into two flags for one session and signals only when one of
 * them flips. The constructor subscribes onState, which recomputes both flags from the whole
 * recordings list, so a recording that leaves the list clears them.
 */
#include "app/shared/views/recording/session_recording_state.h"

#include "domain/features/box/zavro_box_state.h"

namespace zavro {

SessionRecordingState::SessionRecordingState(std::shared_ptr<ZavroBoxStateSource> box,
                                             std::string sessionId, QObject *parent)
    : QObject(parent), m_sessionId(std::move(sessionId))
{
    if (box)
        m_subscription =
            box->watch().listen([this](const ZavroBoxState &state) { onState(state); });
}

SessionRecordingState::~SessionRecordingState() = default;

void SessionRecordingState::onState(const ZavroBoxState &state)
{
    bool live = false;
    bool active = false;
    for (const auto &recording : state.recordings) {
        if (recording.type != BoxRecordingType::Live || recording.sessionId != m_sessionId)
            continue;
        live = true;
        // One unaborted recording is enough, even beside an aborted one.
        active = active || !recording.abortedAt;
    }
    // Views redraw only when an answer changes.
    if (live == m_live && active == m_active)
        return;
    // Stored before the signal, because bindings read the getters again on it.
    m_live = live;
    m_active = active;
    Q_EMIT changed();
}

} // namespace zavro

#include "moc_session_recording_state.cpp"
