/*
 * Works out what a new session value does to an open page without running anything itself.
 * reduceSessionUpdate copies the current page, compares the old selected video with its new
 * version, and returns the changed copy with events for the caller to run after publishing. Most
 * decisions hang on whether the registry path is on, whether the user follows the live edge and
 * whether the player has failed. sessionEventChanges separately lists the events that were added
 * or removed.
 */
#include "app/features/session/session_page_update.h"

#include "app/features/session/session_media_selection.h"

#include <algorithm>
#include <unordered_set>

namespace zavro {

namespace {

// Counts a first format or a source kind not offered before. A new address under a known source is
// no gain; the address check in reduceSessionUpdate picks that up.
bool gainedPlaybackSource(const Media &previous, const Media &next)
{
    if (!next.format)
        return false;
    if (!previous.format)
        return true;
    return std::any_of(next.format->remoteUrls.begin(), next.format->remoteUrls.end(),
                       [&](const RemoteUrl &remote) {
                           return std::none_of(
                               previous.format->remoteUrls.begin(),
                               previous.format->remoteUrls.end(),
                               [&](const RemoteUrl &old) { return old.source == remote.source; });
                       });
}

SessionPageMediaSelected reselection(const Media &media, MediaSelectionPlaybackPolicy policy)
{
    return SessionPageMediaSelected{media, std::nullopt, policy, false, std::nullopt};
}

} // namespace

// An unknown uuid gives false, so an archive notice also goes when its video has left the session.
bool isRecordingSessionMedia(const Session &session, const std::string &uuid)
{
    const auto media = sessionMediaById(session.media, uuid);
    return media && media->isRecording;
}

// `session` must not be null: it is read well before setSession could ignore it.
SessionUpdate reduceSessionUpdate(const SessionPageLoaded &current,
                                  std::shared_ptr<const Session> session,
                                  const SessionUpdateContext &context, std::int64_t &intentSeq)
{
    // The result starts as a copy, so writes to `next` leave `previous` and `selected` reading the
    // page as it was before the update.
    SessionUpdate update{current, {}, false};
    auto &next = update.state;
    auto &follow = update.follow;
    const Session &previous = current.session();
    const auto &selected = current.selectedMedia;
    std::optional<Media> selectedNext = selected;
    if (!selected && !session->media.empty()) {
        update.needsInitialMedia = true;
    } else {
        std::unordered_set<std::string> previousMedia;
        for (const auto &m : previous.media)
            previousMedia.insert(m.uuid);
        std::vector<Media> newLive;
        // New means the uuid was not in the old session. A known camera that turns live is not
        // listed here and is handled with the selected video below.
        for (const auto &m : session->media) {
            if (m.isLive && !previousMedia.contains(m.uuid))
                newLive.push_back(m);
        }
        // Sorting makes the choice independent of the media order: if b2 and a7 start together, a7
        // is taken.
        std::sort(newLive.begin(), newLive.end(),
                  [](const Media &a, const Media &b) { return a.uuid < b.uuid; });
        if (!newLive.empty() && context.viewIntent == PlaybackViewIntent::Edge) {
            // A camera that starts while the user follows the live edge takes over.
            follow.push_back(
                reselection(newLive.front(), MediaSelectionPlaybackPolicy::ForceAutoplay));
        } else if (selected) {
            // Empty when the selected video has left the session. No branch below then applies,
            // and the old selection stays.
            const auto updated = sessionMediaById(session->media, selected->uuid);
            const bool v2 = context.registryV2;
            const bool recovers =
                updated && gainedPlaybackSource(*selected, *updated) && context.playerFailed;
            // Pushed first, so the recovery comes before any reselection added below.
            if (recovers)
                follow.push_back(SessionPageMediaSourceRecovered{});
            // The same camera can answer at new addresses (the box moved, the cloud copy was
            // replaced): the player must fetch from those, not from the ones it was opened with.
            const bool addressesChanged =
                updated && updated->format && updated->format != selected->format;
            if (updated && !v2 && selected->cloudArchiveGrowing && !updated->cloudArchiveGrowing &&
                selected->isLive == updated->isLive &&
                selected->isRecording == updated->isRecording) {
                follow.push_back(
                    reselection(*updated, MediaSelectionPlaybackPolicy::PreserveCurrent));
                // Storing the new version keeps the next update from finding the same change
                // again.
                selectedNext = updated;
            } else if (updated &&
                       (updated->isLive != selected->isLive ||
                        updated->isRecording != selected->isRecording ||
                        (v2 && (addressesChanged || updated->startTime != selected->startTime ||
                                updated->timelineScale != selected->timelineScale ||
                                updated->duration != selected->duration)))) {
                // The registry path keeps the track and sends its new data under a fresh number:
                // if the duration grows while intentSeq is 7, the instruction gets 8 and intentSeq
                // stays at 8.
                if (v2) {
                    selectedNext = updated;
                    next.lastIntent = PlaybackTrackUpdated{++intentSeq, *updated};
                } else if (!updated->isLive || selected->isLive ||
                           context.viewIntent == PlaybackViewIntent::Edge) {
                    // Skipped when a video turns live while the user is away from the live edge,
                    // so playback is not pulled there. The old version stays selected, so a later
                    // update still sees the difference and can reselect once the user is back at
                    // the edge.
                    follow.push_back(
                        reselection(*updated, MediaSelectionPlaybackPolicy::ForceAutoplay));
                }
            } else if (addressesChanged && !recovers) {
                // A recovering player reloads from the session's media through the reconnect.
                follow.push_back(
                    reselection(*updated, MediaSelectionPlaybackPolicy::PreserveCurrent));
                selectedNext = updated;
            }
        }
    }
    // Checked before the move below, after which `session` is empty.
    if (next.archiveUpdatingNotice &&
        !isRecordingSessionMedia(*session, next.archiveUpdatingNotice->mediaId))
        next.archiveUpdatingNotice.reset();
    next.setSession(std::move(session));
    next.selectedMedia = selectedNext;
    return update;
}

// An event edited under the same uuid is in neither list. Before {a, b} and after {b, c} give c as
// added and a as removed.
SessionEventChanges sessionEventChanges(const Session &before, const Session &after)
{
    // Updates arrive every second while tagging live: compare the event lists by uuid sets.
    std::unordered_set<std::string> beforeIds, afterIds;
    beforeIds.reserve(before.events.size());
    afterIds.reserve(after.events.size());
    for (const auto &e : before.events)
        beforeIds.insert(sessionEventUuid(e));
    for (const auto &e : after.events)
        afterIds.insert(sessionEventUuid(e));
    SessionEventChanges changes;
    for (const auto &e : after.events) {
        if (!beforeIds.contains(sessionEventUuid(e)))
            changes.added.push_back(e);
    }
    for (const auto &e : before.events) {
        if (!afterIds.contains(sessionEventUuid(e)))
            changes.removed.push_back(e);
    }
    return changes;
}

} // namespace zavro
