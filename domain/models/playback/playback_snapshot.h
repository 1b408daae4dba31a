/*
 * Defines the values that playback state is made of: what to show, the state around it, and the
 * events that report a change. They hold no references to each other, and a snapshot carries its
 * own copy of the target. Equality compares every field, so two states can be compared as a whole.
 */
#pragma once

#include "domain/models/playback/playback_enums.h"
#include "domain/models/playback/playback_timeline_mapping.h"
#include "domain/models/playback/track_selection_key.h"

#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

/// What the coordinator should show. `copyWith` never changes the track id.
struct PlaybackTarget
{
    TrackSelectionKey selectionKey;
    std::string trackId;
    PlaybackIntent intent = PlaybackIntent::Review;
    // Holds the clock's epoch until it is set, not the current time.
    SessionInstant sessionTime;

    // An empty argument keeps the current value, so three empty ones give an equal copy. The
    // object itself stays unchanged.
    PlaybackTarget copyWith(std::optional<PlaybackIntent> nextIntent,
                            std::optional<TrackSelectionKey> nextSelection,
                            std::optional<SessionInstant> nextTime) const
    {
        auto copy = *this;
        if (nextIntent)
            copy.intent = *nextIntent;
        if (nextSelection)
            copy.selectionKey = std::move(*nextSelection);
        if (nextTime)
            copy.sessionTime = *nextTime;
        return copy;
    }

    bool operator==(const PlaybackTarget &) const = default;
};

/// The coordinator's whole published state; fields are replaced by assigning a copy.
struct PlaybackSnapshot
{
    PlaybackTarget target;
    LiveEdgeAvailability liveEdgeAvailability = LiveEdgeAvailability::Absent;
    ArchiveAvailability archiveAvailability = ArchiveAvailability::None;
    PlaybackDesiredAction desiredAction = PlaybackDesiredAction::Paused;
    PlaybackEngineState engine = PlaybackEngineState::Idle;
    PlaybackProbeState probe = PlaybackProbeState::Idle;
    PlaybackInterruption interruption = PlaybackInterruption::None;
    TrackLifecycle lifecycle = TrackLifecycle::Finalized;
    PlaybackStartupPolicy startupPolicy = PlaybackStartupPolicy::Normal;
    std::int64_t commandGeneration = 0;

    static PlaybackSnapshot initial(PlaybackTarget target)
    {
        // Everything but the target keeps its default: paused, engine and probe idle, no live
        // edge, no archive, generation 0.
        PlaybackSnapshot snapshot;
        snapshot.target = std::move(target);
        return snapshot;
    }

    // The generation counts too: snapshots that differ only in `commandGeneration` are unequal.
    bool operator==(const PlaybackSnapshot &) const = default;
};

/// One fact reported to the coordinator's reducer; the payload fields that belong to its kind.
struct PlaybackEvent
{
    PlaybackEventKind kind = PlaybackEventKind::CommandStarted;
    std::int64_t generation = 0;
    // Empty means the event says nothing about interruptions, which differs from carrying
    // `PlaybackInterruption::None`.
    std::optional<PlaybackInterruption> interruption;
    std::optional<LiveEdgeAvailability> liveEdgeAvailability;
    std::optional<SessionInstant> sessionTime;
    std::optional<PlaybackTarget> target;
    std::optional<TrackLifecycle> lifecycle;

    bool operator==(const PlaybackEvent &) const = default;
};

} // namespace zavro
