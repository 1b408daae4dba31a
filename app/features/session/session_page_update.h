#pragma once

#include "app/features/session/playback_intent.h"
#include "app/features/session/session_page_event.h"
#include "app/features/session/session_page_state.h"

#include <cstdint>
#include <memory>
#include <vector>

namespace zavro {

/// What a session update meets on the page besides its state.
struct SessionUpdateContext
{
    PlaybackViewIntent viewIntent = PlaybackViewIntent::Edge;
    bool registryV2 = false;
    /// The player shows a failure.
    bool playerFailed = false;
};

/// A loaded page after a session update, and the events it causes (to run once it is published).
struct SessionUpdate
{
    SessionPageLoaded state;
    std::vector<SessionPageEvent> follow;
    /// Nothing was selected yet and now there is a video: the page picks its first one.
    bool needsInitialMedia = false;
};

/// Folds a new value of the session into a loaded page. Pure apart from `intentSeq`, whose next
/// number an instruction for the player takes.
/// - A camera that starts while the user follows the live edge takes over.
/// - The selected video is reloaded when it turns live or recorded, or (on the legacy path) when
///   its cloud archive stops growing or it answers at new addresses; the registry path updates
///   the track in place instead.
/// - A player that failed and whose video gained a source recovers.
/// - An archive-updating notice goes once its video no longer records.
SessionUpdate reduceSessionUpdate(const SessionPageLoaded &current,
                                  std::shared_ptr<const Session> session,
                                  const SessionUpdateContext &context, std::int64_t &intentSeq);

/// The events of a session update that came and went, by uuid, each in its list's order.
struct SessionEventChanges
{
    std::vector<SessionEvent> added;
    std::vector<SessionEvent> removed;
};
SessionEventChanges sessionEventChanges(const Session &before, const Session &after);

/// The video is one the camera still records.
bool isRecordingSessionMedia(const Session &session, const std::string &uuid);

} // namespace zavro
