#pragma once

#include "domain/models/playback/playback_snapshot.h"

namespace zavro {

/// Folds one playback fact into the coordinator's snapshot. A fact of an older command
/// generation changes nothing; any other is accepted, takes its generation and applies its kind.
/// Stateless and pure.
class PlaybackReducer
{
public:
    /// The very same snapshot for a stale event; otherwise the next one (which may equal it).
    static PlaybackSnapshot reduce(const PlaybackSnapshot &snapshot, const PlaybackEvent &event);
    /// Whether `reduce` accepts the event for this snapshot.
    static bool accepts(const PlaybackSnapshot &snapshot, const PlaybackEvent &event)
    {
        return event.generation >= snapshot.commandGeneration;
    }
};

} // namespace zavro
