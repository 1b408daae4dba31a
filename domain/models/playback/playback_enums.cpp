#include "domain/models/playback/playback_enums.h"

#include <array>
#include <cstddef>

namespace zavro {

namespace {

template <typename E, std::size_t N>
const char *nameIn(const std::array<const char *, N> &names, E value)
{
    const auto index = static_cast<std::size_t>(value);
    return index < N ? names[index] : "unknown";
}

} // namespace

const char *memberName(SourceKind value)
{
    return nameIn(std::array{"local", "recorder", "guestBox", "cloud"}, value);
}
const char *memberName(TrackSelectionKind value)
{
    return nameIn(std::array{"camera", "standaloneTrack"}, value);
}
const char *memberName(TrackLifecycle value)
{
    return nameIn(std::array{"growing", "finalized"}, value);
}
const char *memberName(TrackTimelineStatus value)
{
    return nameIn(std::array{"notRequired", "confirmed", "analyzing", "needsConfirmation",
                             "suggested", "failed"},
                  value);
}
const char *memberName(PlaybackIntent value)
{
    return nameIn(std::array{"liveEdge", "review"}, value);
}
const char *memberName(ArchiveIslandSelection value)
{
    return nameIn(std::array{"containingTarget", "latestAvailable"}, value);
}
const char *memberName(PlaybackProbeOutcome value)
{
    return nameIn(std::array{"ready", "waitingForSegment"}, value);
}
const char *memberName(PlaybackWaitReason value)
{
    return nameIn(std::array{"segmentUnavailable", "policyBlocked"}, value);
}
const char *memberName(LiveEdgeAvailability value)
{
    return nameIn(std::array{"available", "temporarilyUnavailable", "absent"}, value);
}
const char *memberName(ArchiveAvailability value)
{
    return nameIn(std::array{"none", "localSnapshot"}, value);
}
const char *memberName(PlaybackDesiredAction value)
{
    return nameIn(std::array{"playing", "paused"}, value);
}
const char *memberName(PlaybackEngineState value)
{
    return nameIn(std::array{"idle", "opening", "ready"}, value);
}
const char *memberName(PlaybackProbeState value)
{
    return nameIn(std::array{"idle", "waiting", "ready"}, value);
}
const char *memberName(PlaybackInterruption value)
{
    return nameIn(std::array{"none", "buffering", "waitingForSegment", "switchingTrack",
                             "recoveringEngine", "appLifecycleSuspended"},
                  value);
}
const char *memberName(PlaybackStartupPolicy value)
{
    return nameIn(std::array{"normal", "cabinArchiveTailPaused"}, value);
}
const char *memberName(PlaybackEventKind value)
{
    return nameIn(std::array{"commandStarted", "generationAdvanced", "targetChanged", "engineReady",
                             "engineFailed", "probeStarted", "probeReady", "segmentWaiting",
                             "policyBlocked", "userPlay", "userPause", "appInactive", "appHidden",
                             "appResumed", "liveEdgeAvailabilityChanged", "trackUpdated",
                             "cabinArchiveReady"},
                  value);
}
const char *memberName(PlaybackManifestPurpose value)
{
    return nameIn(std::array{"live", "archive"}, value);
}
const char *memberName(ChainResolutionStatus value)
{
    return nameIn(std::array{"available", "gap", "notCovered", "cameraChainUnavailable"}, value);
}
const char *memberName(ChainContinuationStatus value)
{
    return nameIn(std::array{"next", "end", "cameraChainUnavailable"}, value);
}

} // namespace zavro
