#pragma once

#include <string>

namespace zavro {

/// An upstream kind; the order is the preference order of upstreams, `Local` being the cache.
enum class SourceKind { Local, Recorder, GuestBox, Cloud };
enum class TrackSelectionKind { Camera, StandaloneTrack };
enum class TrackLifecycle { Growing, Finalized };
/// The time-alignment state of a track: the playback layer's own copy of the session domain's
/// status, mapped member by member.
enum class TrackTimelineStatus {
    NotRequired,
    Confirmed,
    Analyzing,
    NeedsConfirmation,
    Suggested,
    Failed
};
enum class PlaybackIntent { LiveEdge, Review };
enum class ArchiveIslandSelection { ContainingTarget, LatestAvailable };
enum class PlaybackProbeOutcome { Ready, WaitingForSegment };
enum class PlaybackWaitReason { SegmentUnavailable, PolicyBlocked };
enum class LiveEdgeAvailability { Available, TemporarilyUnavailable, Absent };
enum class ArchiveAvailability { None, LocalSnapshot };
enum class PlaybackDesiredAction { Playing, Paused };
enum class PlaybackEngineState { Idle, Opening, Ready };
enum class PlaybackProbeState { Idle, Waiting, Ready };
enum class PlaybackInterruption {
    None,
    Buffering,
    WaitingForSegment,
    SwitchingTrack,
    RecoveringEngine,
    AppLifecycleSuspended
};
enum class PlaybackStartupPolicy { Normal, CabinArchiveTailPaused };
enum class PlaybackEventKind {
    CommandStarted,
    GenerationAdvanced,
    TargetChanged,
    EngineReady,
    EngineFailed,
    ProbeStarted,
    ProbeReady,
    SegmentWaiting,
    PolicyBlocked,
    UserPlay,
    UserPause,
    AppInactive,
    AppHidden,
    AppResumed,
    LiveEdgeAvailabilityChanged,
    TrackUpdated,
    CabinArchiveReady
};
enum class PlaybackManifestPurpose { Live, Archive };
enum class ChainResolutionStatus { Available, Gap, NotCovered, CameraChainUnavailable };
enum class ChainContinuationStatus { Next, End, CameraChainUnavailable };

/// The member name as it is stored and sent ("recorder", "liveEdge", "cameraChainUnavailable").
const char *memberName(SourceKind value);
const char *memberName(TrackSelectionKind value);
const char *memberName(TrackLifecycle value);
const char *memberName(TrackTimelineStatus value);
const char *memberName(PlaybackIntent value);
const char *memberName(ArchiveIslandSelection value);
const char *memberName(PlaybackProbeOutcome value);
const char *memberName(PlaybackWaitReason value);
const char *memberName(LiveEdgeAvailability value);
const char *memberName(ArchiveAvailability value);
const char *memberName(PlaybackDesiredAction value);
const char *memberName(PlaybackEngineState value);
const char *memberName(PlaybackProbeState value);
const char *memberName(PlaybackInterruption value);
const char *memberName(PlaybackStartupPolicy value);
const char *memberName(PlaybackEventKind value);
const char *memberName(PlaybackManifestPurpose value);
const char *memberName(ChainResolutionStatus value);
const char *memberName(ChainContinuationStatus value);

/// The text form of logs: the enum's name, a dot and the member name ("PlaybackIntent.review").
template <typename E> std::string enumText(const char *enumName, E value)
{
    return std::string{enumName} + "." + memberName(value);
}

} // namespace zavro
