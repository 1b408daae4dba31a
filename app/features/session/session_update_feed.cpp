/*
 * Folds the latest session value and the box's recordings into the next page state, together with
 * the events to queue after it is published. The two setters only store their input; next()
 * computes everything afresh from both, so it can be called after either one changes. Nothing is
 * published here: the page on the host stays the previous one throughout, and the new session is
 * compared against it.
 */
#include "app/features/session/session_update_feed.h"

#include "app/features/session/session_live_checks.h"
#include "app/features/session/session_media_selection.h"
#include "app/features/session/session_page_events.h"
#include "app/features/session/session_page_filter_reducer.h"
#include "app/features/session/session_page_host.h"
#include "app/features/session/session_page_services.h"
#include "app/features/session/session_page_update.h"
#include "app/features/session/session_tagging_focus.h"

#include "domain/features/media/media_server.h"
#include "domain/notifications/notification_service.h"
#include "domain/notifications/session_event_notifications.h"
#include "video_player/zavro_video_player_controller.h"

#include <memory>

namespace zavro {

void SessionUpdateFeed::recordingsChanged(const Result<std::vector<BoxRecording>> &recordings)
{
    // A box that cannot be read never blocks the session: its list counts as empty.
    m_recordings = recordings.hasValue() ? recordings.value() : std::vector<BoxRecording>{};
}

std::optional<SessionUpdateFeed::Next> SessionUpdateFeed::next()
{
    if (!m_lastSessionResult)
        return std::nullopt;
    Next next;
    next.state = nextStateFor(*m_lastSessionResult, next.follow);
    return next;
}

// Picks the first video and records how it is to be watched. An ended recording opens paused at
// its end; a live video, or one that is not a recording, starts playing. Without a suitable video
// neither the view intent nor `follow` changes.
void SessionUpdateFeed::selectInitial(const Session &session, std::vector<SessionPageEvent> &follow)
{
    const auto initial = selectInitialMedia(session, m_live.isSessionLive(session));
    if (!initial)
        return;
    m_events.setViewIntent(initial->isLive ? PlaybackViewIntent::Edge : PlaybackViewIntent::Review);
    const auto policy = !initial->isLive && initial->isRecording
                            ? MediaSelectionPlaybackPolicy::SeekToEndPaused
                            : MediaSelectionPlaybackPolicy::ForceAutoplay;
    follow.push_back(SessionPageMediaSelected{*initial, std::nullopt, policy, false, std::nullopt});
}

SessionPageState SessionUpdateFeed::nextStateFor(const Result<Session> &result,
                                                 std::vector<SessionPageEvent> &follow)
{
    if (!result.hasValue())
        return SessionPageUnknown{result.failure()};
    // The merge below works on a copy, so the stored result keeps the session as it was received.
    // Box videos from an earlier call therefore do not linger when the recordings change.
    auto session = std::make_shared<Session>(result.value());
    if (m_services.mediaServer && !m_recordings.empty()) {
        const auto boxMedia = selectBoxLiveMedia(m_recordings, *m_services.mediaServer,
                                                 m_host.onlineState(), m_sessionId, m_live.now());
        if (!boxMedia.empty())
            session->media = mergeBoxMediaIntoSession(session->media, boxMedia);
    }
    // Comes after the merge, so that the live checks are given the box's videos too.
    m_live.announce(*session);

    const auto *current = m_host.loaded();
    // A first load returns from this branch, so the events it already contains are not announced
    // to the user as added.
    if (!current) {
        if (!session->media.empty())
            selectInitial(*session, follow);
        SessionPageLoaded fresh(SessionPageMode::Media, session, SessionEventFilter{});
        return SessionPageFilterReducer::withTaggingFocus(std::move(fresh), m_focus.stored());
    }
    const SessionUpdateContext context{
        m_events.viewIntent(), m_services.architecture.mode == PlaybackArchitectureMode::RegistryV2,
        m_services.player && m_services.player->value().status == ZavroVideoPlayerStatus::kFailure};
    auto update = reduceSessionUpdate(*current, session, context, m_intentSeq);
    // The initial selection is queued ahead of the events the reducer asks for.
    if (update.needsInitialMedia)
        selectInitial(*session, follow);
    for (auto &event : update.follow)
        follow.push_back(std::move(event));
    const Session &previous = current->session();
    if (m_services.notifications && previous.events != session->events) {
        // The event lists can differ without any event having come or gone, so each notification
        // is sent only when its own list has entries.
        auto changes = sessionEventChanges(previous, *session);
        if (!changes.added.empty())
            m_services.notifications->notify(EventsAddedNotification(std::move(changes.added)));
        if (!changes.removed.empty())
            m_services.notifications->notify(EventsRemovedNotification(std::move(changes.removed)));
    }
    return SessionPageFilterReducer::withTaggingFocus(std::move(update.state), m_focus.stored());
}

} // namespace zavro
