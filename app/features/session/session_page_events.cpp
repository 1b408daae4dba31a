/*
 * Turns what the user does on the session page into published page states, queued follow-up events
 * and notices. The handlers work on a copy of the loaded state and publish it whole. A move inside
 * the playing video travels in that state as lastIntent, numbered by the host, while a change of
 * video is queued as SessionPageMediaSelected and handled elsewhere. Selecting and replaying a
 * scene share the same choice of video and the same seek helper. The view intent, the menu open
 * before editing and the playing flag outlive a single event and link one call to a later one.
 */
#include "app/features/session/session_page_events.h"

#include "app/features/session/scene_playback_notices.h"
#include "app/features/session/session_media_chooser.h"
#include "app/features/session/session_media_selection.h"
#include "app/features/session/session_page_host.h"
#include "app/features/session/session_page_services.h"

#include "domain/features/sessions/use_cases/session_watch.h"
#include "video_player/zavro_video_player_controller.h"

namespace zavro {

using std::chrono::microseconds;
using TimePoint = std::chrono::system_clock::time_point;

namespace {

constexpr auto eventEditingMenu = "event_editing";

} // namespace

// Gives a seek only when the video covers the moment or its archive reaches it. Otherwise the
// scene is reported here, so a caller that gets nullopt must not report it again.
std::optional<PlaybackSeek>
SessionPageEvents::sceneSeekIntent(const Media &media, TimePoint time,
                                   const std::optional<std::string> &sceneId)
{
    if (!media.coversSessionTime(time) && !archiveReachesSessionTime(media, time)) {
        // The state can be gone by now; the report then gets an empty media list.
        const auto *state = m_host.loaded();
        reportSceneUnavailable(state ? state->session().media : std::vector<Media>{}, time, media,
                               sceneId);
        return std::nullopt;
    }
    // The sequence number is drawn only for a seek that is really returned. The archive report
    // that follows does not cancel the seek.
    PlaybackSeek seek{m_host.nextIntentSeq(), media.positionForSessionTime(time), true};
    reportSeekBeyondReachableArchive(seek.target);
    return seek;
}

void SessionPageEvents::reportSceneUnavailable(const std::vector<Media> &media, TimePoint time,
                                               const std::optional<Media> &current,
                                               const std::optional<std::string> &sceneId)
{
    // The report yields a media id only in the archive-updating case, and that id goes back to the
    // page as an event.
    if (const auto updating = m_notices.report(media, time, current, sceneId, m_host.onlineState()))
        m_host.queue(SessionPageArchiveUpdatingReported{*updating});
}

void SessionPageEvents::reportSeekBeyondReachableArchive(microseconds target)
{
    if (const auto *current = m_host.loaded())
        m_notices.reportSeekBeyondReachableArchive(*current, target);
}

void SessionPageEvents::select(const SessionPageEventSelected &event)
{
    const auto *current = m_host.loaded();
    if (!current)
        return;
    // With A selected, choosing A again ends in the first branch: the selection is cleared and
    // lastIntent stays as copied, so no new playback command is made. Choosing B goes on to look
    // for a video.
    const auto &uuid = sessionEventUuid(event.event);
    if (current->selectedEvent == uuid) {
        if (current->isEditing)
            return;
        auto next = *current;
        next.selectedEvent.reset();
        m_host.publish(std::move(next));
        m_notices.withdraw();
        return;
    }
    // A scene may still be chosen during editing; the selection then moves to it and isEditing
    // stays on.
    const bool isScene = std::holds_alternative<Scene>(event.event);
    if (!isScene && current->isEditing)
        return;
    const auto time = sessionEventStart(event.event);
    // Own copies of the list and the selection stay usable if the state behind current is replaced
    // by the calls below.
    const auto media = current->session().media;
    const auto selected = current->selectedMedia;
    const auto online = m_host.onlineState();
    const auto chosen = m_chooser.mediaForSessionTime(media, time, selected, online);
    m_notices.logDecision("scene-select", selected, uuid, chosen, time, online);
    // Three outcomes follow: the chosen video already plays and is sought in, another one is
    // queued, or none was found. The seek is tried only in the first case.
    const bool sameVariant = chosen && isSamePlaybackVariant(*chosen, selected);
    const auto seek = sameVariant ? sceneSeekIntent(*chosen, time, uuid) : std::nullopt;
    if (seek || chosen)
        m_viewIntent = PlaybackViewIntent::Review;
    // The scene plays: a notice that an earlier one could not is no longer true of the list.
    if (seek || (chosen && !sameVariant))
        m_notices.withdraw();
    if (!m_host.loaded())
        return;
    // Built from the state as it is now, not from the pointer taken at the start. The event
    // becomes selected even if no video can show it, and an earlier intent is cleared unless there
    // is a new seek.
    auto next = *m_host.loaded();
    next.selectedEvent = uuid;
    next.lastIntent = seek ? std::optional<SessionPlaybackIntent>(*seek) : std::nullopt;
    if (seek)
        next.selectedMedia = chosen;
    // Published before the new video is queued, so its handler finds the scene already selected.
    m_host.publish(std::move(next));
    if (chosen && !sameVariant) {
        // The empty last field sets no condition on the current video, and the false keeps this
        // automatic choice from being remembered as the user's track.
        m_host.queue(SessionPageMediaSelected{
            *chosen, time, MediaSelectionPlaybackPolicy::ForceAutoplay, false, std::nullopt});
    } else if (!chosen) {
        // Only the case without a video is reported here; a refused seek was already reported by
        // sceneSeekIntent.
        reportSceneUnavailable(media, time, selected, uuid);
    }
}

// Unlike select, this leaves selectedEvent and isEditing alone, so replaying the same event again
// seeks again instead of unselecting it. Without a video the view intent also stays as it was.
void SessionPageEvents::replay(const SessionPageEventReplayRequested &event)
{
    const auto *current = m_host.loaded();
    if (!current)
        return;
    const auto time = sessionEventStart(event.event);
    const auto media = current->session().media;
    const auto selected = current->selectedMedia;
    const auto online = m_host.onlineState();
    const auto uuid = sessionEventUuid(event.event);
    const auto chosen = m_chooser.mediaForSessionTime(media, time, selected, online);
    m_notices.logDecision("scene-replay", selected, uuid, chosen, time, online);
    if (!chosen) {
        reportSceneUnavailable(media, time, selected, uuid);
        return;
    }
    m_viewIntent = PlaybackViewIntent::Review;
    if (!isSamePlaybackVariant(*chosen, selected)) {
        m_notices.withdraw();
        m_host.queue(SessionPageMediaSelected{
            *chosen, time, MediaSelectionPlaybackPolicy::ForceAutoplay, false, std::nullopt});
        return;
    }
    const auto seek = sceneSeekIntent(*chosen, time, uuid);
    // After a refused seek nothing is withdrawn, as that would remove the notice just raised for
    // this scene.
    if (seek)
        m_notices.withdraw();
    if (seek && m_host.loaded()) {
        auto next = *m_host.loaded();
        next.selectedMedia = chosen;
        next.lastIntent = *seek;
        m_host.publish(std::move(next));
    }
}

void SessionPageEvents::toggleEditing(const SessionPageEventEditingToggled &event)
{
    const auto *current = m_host.loaded();
    if (!current)
        return;
    const bool editing = event.editing.value_or(!current->isEditing);
    auto next = *current;
    // The menu is saved only on a real change. A second request to edit would otherwise save the
    // editing menu itself, and leaving could not bring back the earlier one.
    if (editing != current->isEditing) {
        if (editing) {
            m_menuBeforeEditing = current->activeMenuId;
            next.activeMenuId = eventEditingMenu;
        } else {
            next.activeMenuId = m_menuBeforeEditing;
        }
    }
    // Runs even without a change of mode: a repeated request to edit moves the selection to the
    // given event, and a request to stop clears it.
    next.selectedEvent = editing ? std::optional(sessionEventUuid(event.event)) : std::nullopt;
    next.isEditing = editing;
    m_host.publish(std::move(next));
}

void SessionPageEvents::toggleLiveTagging(bool enabled)
{
    const auto *current = m_host.loaded();
    if (!current)
        return;
    const auto target = enabled ? SessionPageMode::LiveTagging : SessionPageMode::Media;
    // Besides saving a publish, this protects the playing flag: a second enable would record the
    // paused player and playback would not resume on leaving.
    if (current->mode == target)
        return;
    auto next = *current;
    next.mode = target;
    if (target == SessionPageMode::LiveTagging) {
        // Read before the pause is published, since afterwards the player may already have
        // stopped.
        m_wasPlayingBeforeLiveTagging = m_host.isPlaying();
        next.lastIntent = PlaybackPause{m_host.nextIntentSeq()};
    } else if (m_wasPlayingBeforeLiveTagging) {
        next.lastIntent = PlaybackPlay{m_host.nextIntentSeq()};
    }
    m_host.publish(std::move(next));
}

// Entering pauses playback, but leaving makes no play intent, so the video does not resume by
// itself as it can after live tagging.
void SessionPageEvents::toggleTactics(bool enabled)
{
    const auto *current = m_host.loaded();
    if (!current)
        return;
    const auto target = enabled ? SessionPageMode::Tactics : SessionPageMode::Media;
    if (current->mode == target)
        return;
    auto next = *current;
    next.mode = target;
    if (target == SessionPageMode::Tactics)
        next.lastIntent = PlaybackPause{m_host.nextIntentSeq()};
    m_host.publish(std::move(next));
}

void SessionPageEvents::userSeeked(std::chrono::milliseconds position)
{
    const auto *current = m_host.loaded();
    if (!current || !current->selectedMedia)
        return;
    reportSeekBeyondReachableArchive(position);
    // Fetched again because the report may have led to a new state, which would leave the old
    // pointer stale.
    current = m_host.loaded();
    if (!current || !current->selectedMedia)
        return;
    if (current->selectedMedia->isLive && m_services.player) {
        // Within 5 s of the live end the user still follows the edge.
        const auto behind = m_services.player->duration() - position;
        // With a duration of 60 s, a seek to 56 s is 4 s behind and stays at the edge, while 55 s
        // is exactly 5 s behind and counts as review. A position past the duration gives a
        // negative distance and also means the edge.
        m_viewIntent = behind >= std::chrono::seconds{5} ? PlaybackViewIntent::Review
                                                         : PlaybackViewIntent::Edge;
    } else {
        m_viewIntent = PlaybackViewIntent::Review;
    }
}

void SessionPageEvents::requestLiveMode(const SessionPageLiveModeRequested &event)
{
    if (!event.media.isLive)
        return;
    if (m_services.session)
        m_services.session->retryCloudPlayback();
    // Remembered here because the short path below returns without queuing a selection that would
    // carry the flag.
    if (event.rememberTrack)
        m_chooser.rememberTrack(event.media);
    m_viewIntent = PlaybackViewIntent::Edge;
    const auto *current = m_host.loaded();
    // On the registry path a live video that is already selected is not selected anew; it gets
    // only a jump to the live edge. Other cases go through a full selection without a session
    // time.
    if (m_services.architecture.mode == PlaybackArchitectureMode::RegistryV2 && current &&
        current->selectedMedia && current->selectedMedia->uuid == event.media.uuid) {
        auto next = *current;
        next.selectedMedia = event.media;
        next.lastIntent = PlaybackLiveEdgeRequested{m_host.nextIntentSeq()};
        m_host.publish(std::move(next));
        return;
    }
    m_host.queue(SessionPageMediaSelected{event.media, std::nullopt,
                                          MediaSelectionPlaybackPolicy::ForceAutoplay,
                                          event.rememberTrack, std::nullopt});
}

void SessionPageEvents::continueChain(const SessionPageChainContinuationReady &event)
{
    const auto *current = m_host.loaded();
    // The continuation was prepared for one track; if another is selected by now, it is dropped
    // silently.
    if (!current || !current->selectedMedia || current->selectedMedia->uuid != event.fromTrackId)
        return;
    const auto next = sessionMediaById(current->session().media, event.nextTrackId);
    if (!next || !next->format) {
        m_host.notifyFailure(Failure::notAvailable("Playback continuation", event.nextTrackId));
        return;
    }
    // The id of the ending track goes along as a condition, which covers a change of video between
    // queuing and handling.
    m_host.queue(SessionPageMediaSelected{*next, next->startTime,
                                          event.autoplay
                                              ? MediaSelectionPlaybackPolicy::ForceAutoplay
                                              : MediaSelectionPlaybackPolicy::ForcePaused,
                                          false, event.fromTrackId});
}

} // namespace zavro
