/*
 * Computes the next playback snapshot from the current one and a single event, in one switch over
 * the event's kind. An accepted event works on a copy whose generation is set first, after which
 * its branch writes only the fields that kind is about. Later events overwrite what earlier ones
 * set, so the order in which the caller feeds them decides the result.
 */
#include "playback/playback_reducer.h"

namespace zavro {

PlaybackSnapshot PlaybackReducer::reduce(const PlaybackSnapshot &snapshot,
                                         const PlaybackEvent &event)
{
    // An equal generation passes. With the snapshot at 5, an event of 4 is dropped and one of 5
    // applies; one of 7 applies too and makes 7 the new floor, so a late 5 or 6 then changes
    // nothing.
    if (!accepts(snapshot, event))
        return snapshot;
    auto next = snapshot;
    next.commandGeneration = event.generation;
    // A payload the kind needs but the event lacks leaves that field as it is: a malformed fact
    // never invents a value.
    switch (event.kind) {
    case PlaybackEventKind::CommandStarted:
        next.engine = PlaybackEngineState::Opening;
        next.probe = PlaybackProbeState::Idle;
        next.interruption = event.interruption.value_or(next.interruption);
        break;
    // Unlike CommandStarted this leaves engine and probe alone, so a renderer that is already
    // Ready stays Ready under the new generation.
    case PlaybackEventKind::GenerationAdvanced:
        next.interruption = event.interruption.value_or(next.interruption);
        break;
    case PlaybackEventKind::TargetChanged:
        if (event.target)
            next.target = *event.target;
        next.lifecycle = event.lifecycle.value_or(next.lifecycle);
        break;
    case PlaybackEventKind::EngineReady:
        next.engine = PlaybackEngineState::Ready;
        next.probe = PlaybackProbeState::Ready;
        next.interruption = PlaybackInterruption::None;
        break;
    // The desired action is not touched, so a wish to play outlives the failure and is still there
    // for the recovery.
    case PlaybackEventKind::EngineFailed:
        next.engine = PlaybackEngineState::Idle;
        next.probe = PlaybackProbeState::Idle;
        next.interruption = PlaybackInterruption::RecoveringEngine;
        break;
    case PlaybackEventKind::ProbeStarted:
        next.probe = PlaybackProbeState::Waiting;
        next.interruption = PlaybackInterruption::Buffering;
        break;
    case PlaybackEventKind::ProbeReady: next.probe = PlaybackProbeState::Ready; break;
    case PlaybackEventKind::SegmentWaiting:
        next.engine = PlaybackEngineState::Idle;
        next.probe = PlaybackProbeState::Waiting;
        next.interruption = PlaybackInterruption::WaitingForSegment;
        break;
    // Differs from SegmentWaiting in also setting the desired action to Paused; it stays so until
    // a UserPlay event.
    case PlaybackEventKind::PolicyBlocked:
        next.desiredAction = PlaybackDesiredAction::Paused;
        next.engine = PlaybackEngineState::Idle;
        next.probe = PlaybackProbeState::Waiting;
        next.interruption = PlaybackInterruption::WaitingForSegment;
        break;
    case PlaybackEventKind::UserPlay: next.desiredAction = PlaybackDesiredAction::Playing; break;
    case PlaybackEventKind::UserPause: next.desiredAction = PlaybackDesiredAction::Paused; break;
    case PlaybackEventKind::AppInactive:
        next.interruption = PlaybackInterruption::AppLifecycleSuspended;
        break;
    case PlaybackEventKind::AppHidden:
        // Only an open still under way is given up; a Ready engine stays Ready while hidden.
        // AppInactive leaves even an Opening engine as it is.
        if (next.engine == PlaybackEngineState::Opening)
            next.engine = PlaybackEngineState::Idle;
        next.interruption = PlaybackInterruption::AppLifecycleSuspended;
        break;
    case PlaybackEventKind::AppResumed: next.interruption = PlaybackInterruption::None; break;
    case PlaybackEventKind::LiveEdgeAvailabilityChanged:
        next.liveEdgeAvailability = event.liveEdgeAvailability.value_or(next.liveEdgeAvailability);
        break;
    case PlaybackEventKind::TrackUpdated:
        next.lifecycle = event.lifecycle.value_or(next.lifecycle);
        break;
    // Sets the whole paused review state in one event, so no snapshot in between shows, say, a
    // ready engine with the old target. Without a session time the target keeps its own.
    case PlaybackEventKind::CabinArchiveReady:
        next.target = next.target.copyWith(PlaybackIntent::Review, std::nullopt,
                                           event.sessionTime.value_or(next.target.sessionTime));
        next.lifecycle = TrackLifecycle::Growing;
        next.liveEdgeAvailability = LiveEdgeAvailability::TemporarilyUnavailable;
        next.archiveAvailability = ArchiveAvailability::LocalSnapshot;
        next.desiredAction = PlaybackDesiredAction::Paused;
        next.engine = PlaybackEngineState::Ready;
        next.probe = PlaybackProbeState::Ready;
        next.interruption = PlaybackInterruption::None;
        next.startupPolicy = PlaybackStartupPolicy::CabinArchiveTailPaused;
        break;
    }
    return next;
}

} // namespace zavro
