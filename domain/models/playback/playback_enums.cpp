/*
 * Maps each playback enum value to its text through one shared lookup that uses the value's number
 * as an index. The `memberName` overloads differ only in the list of names they pass. Lists and
 * enum declarations are tied by position alone, and the compiler checks neither their length nor
 * their order. A member added, removed or moved in the header therefore needs the same edit here,
 * or later members silently take a neighbour's name.
 */
#include "domain/models/playback/playback_enums.h"

#include <array>
#include <cstddef>

namespace zavro {

namespace {

// `N` is deduced from the list at each call, so the bound follows the number of names given. The
// returned pointer refers to a string literal and stays valid after the temporary array is gone.
template <typename E, std::size_t N>
const char *playbackNameIn(const std::array<const char *, N> &names, E value)
{
    // A negative number wraps to a huge index here, so the single upper bound check below also
    // catches it.
    const auto index = static_cast<std::size_t>(value);
    // `TrackLifecycle::Finalized` is 1 in a list of 2 and gives "finalized"; a number 2 cast to
    // that enum would give "unknown" rather than read past the array.
    return index < N ? names[index] : "unknown";
}

} // namespace

const char *memberName(SourceKind value)
{
    // Declaration order is also the preference order of upstreams, so changing that preference
    // means moving the names here too.
    return playbackNameIn(std::array{"local", "recorder", "guestBox", "cloud"}, value);
}
const char *memberName(TrackSelectionKind value)
{
    return playbackNameIn(std::array{"camera", "standaloneTrack"}, value);
}
const char *memberName(TrackLifecycle value)
{
    return playbackNameIn(std::array{"growing", "finalized"}, value);
}
const char *memberName(TrackTimelineStatus value)
{
    return playbackNameIn(std::array{"notRequired", "confirmed", "analyzing", "needsConfirmation",
                                     "suggested", "failed"},
                          value);
}
const char *memberName(PlaybackIntent value)
{
    return playbackNameIn(std::array{"liveEdge", "review"}, value);
}
const char *memberName(ArchiveIslandSelection value)
{
    return playbackNameIn(std::array{"containingTarget", "latestAvailable"}, value);
}
const char *memberName(PlaybackProbeOutcome value)
{
    return playbackNameIn(std::array{"ready", "waitingForSegment"}, value);
}
const char *memberName(PlaybackWaitReason value)
{
    return playbackNameIn(std::array{"segmentUnavailable", "policyBlocked"}, value);
}
const char *memberName(LiveEdgeAvailability value)
{
    return playbackNameIn(std::array{"available", "temporarilyUnavailable", "absent"}, value);
}
const char *memberName(ArchiveAvailability value)
{
    return playbackNameIn(std::array{"none", "localSnapshot"}, value);
}
const char *memberName(PlaybackDesiredAction value)
{
    return playbackNameIn(std::array{"playing", "paused"}, value);
}
const char *memberName(PlaybackEngineState value)
{
    return playbackNameIn(std::array{"idle", "opening", "ready"}, value);
}
const char *memberName(PlaybackProbeState value)
{
    return playbackNameIn(std::array{"idle", "waiting", "ready"}, value);
}
const char *memberName(PlaybackInterruption value)
{
    return playbackNameIn(std::array{"none", "buffering", "waitingForSegment", "switchingTrack",
                                     "recoveringEngine", "appLifecycleSuspended"},
                          value);
}
const char *memberName(PlaybackStartupPolicy value)
{
    return playbackNameIn(std::array{"normal", "cabinArchiveTailPaused"}, value);
}
const char *memberName(PlaybackEventKind value)
{
    // With 17 names this is the list easiest to misalign; a new event kind keeps the others stable
    // when it goes last in both places.
    return playbackNameIn(
        std::array{"commandStarted", "generationAdvanced", "targetChanged", "engineReady",
                   "engineFailed", "probeStarted", "probeReady", "segmentWaiting", "policyBlocked",
                   "userPlay", "userPause", "appInactive", "appHidden", "appResumed",
                   "liveEdgeAvailabilityChanged", "trackUpdated", "cabinArchiveReady"},
        value);
}
const char *memberName(PlaybackManifestPurpose value)
{
    return playbackNameIn(std::array{"live", "archive"}, value);
}
const char *memberName(ChainResolutionStatus value)
{
    return playbackNameIn(std::array{"available", "gap", "notCovered", "cameraChainUnavailable"},
                          value);
}
const char *memberName(ChainContinuationStatus value)
{
    return playbackNameIn(std::array{"next", "end", "cameraChainUnavailable"}, value);
}

} // namespace zavro
