#pragma once

#include "core/result/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

enum class SessionType { Game, Training, Analysis };
enum class SessionStatus { Planned, Live, Finished, Archived };
enum class SessionPlaybackMode { Live, VodLocal, VodCloud, Unresolved };
enum class MediaSource { Recorder, Server };
enum class MediaUnavailabilityReason { BoxOnly, NoKnownSource };
/// How the workspace treats playback when a video is selected: keep the play state, start playing,
/// stay paused, or jump to the end and stay paused (a video that is still recording).
enum class MediaSelectionPlaybackPolicy {
    PreserveCurrent,
    ForceAutoplay,
    ForcePaused,
    SeekToEndPaused
};
/// `Recording`: the box records it; `Local` and `Uploading`: its cloud copy is missing or still
/// growing; `Cloud` and `Both`: the cloud copy is complete; `Purged`: removed from every session.
enum class VideoStorageState { Recording, Local, Uploading, Cloud, Both, Purged };
enum class ThumbnailStage { Initial, SessionPlusFive, Official };
enum class VideoTimelineStatus {
    NotRequired,
    Analyzing,
    NeedsConfirmation,
    Suggested,
    Confirmed,
    Failed
};
enum class VideoTimelineSource {
    RecorderAppClock,
    ProviderTime,
    ContainerCreationTime,
    EmbeddedTimecode,
    HlsProgramDateTime,
    SessionStartFallback,
    AudioCorrelation,
    ManualOneAnchor,
    ManualTwoAnchor,
    Legacy,
};

/// Member names as they appear in logs ("game", "vodLocal", "needsConfirmation").
const char *sessionTypeName(SessionType type);
const char *sessionStatusName(SessionStatus status);
const char *sessionPlaybackModeName(SessionPlaybackMode mode);
const char *mediaSourceName(MediaSource source);
const char *mediaUnavailabilityReasonName(MediaUnavailabilityReason reason);
const char *thumbnailStageName(ThumbnailStage stage);
const char *videoTimelineStatusName(VideoTimelineStatus status);
const char *videoTimelineSourceName(VideoTimelineSource source);

/// Session field "sessionType": "training" and "analysis" name those, anything else is a game.
SessionType sessionTypeFromWire(const std::optional<std::string> &text);

/// "live", "vodLocal", "vodCloud", "unresolved"; an unknown word is a decoding failure.
const char *sessionPlaybackModeWire(SessionPlaybackMode mode);
Result<SessionPlaybackMode> sessionPlaybackModeFromWire(std::string_view word);
/// "recorder", "server"; an unknown word is a decoding failure.
const char *mediaSourceWire(MediaSource source);
Result<MediaSource> mediaSourceFromWire(std::string_view word);

/// Video entry key "storageState": "recording", "uploading", "cloud", "both", "purged"; anything
/// else, "local" and none included, is local.
VideoStorageState videoStorageStateFromWire(const std::optional<std::string> &text);
const char *videoStorageStateWire(VideoStorageState state);

/// "initial", "session_plus_five", "official"; anything else gives none.
const char *thumbnailStageWire(ThumbnailStage stage);
std::optional<ThumbnailStage> thumbnailStageFromWire(const std::optional<std::string> &text);

/// "not_required", "analyzing", "needs_confirmation", "suggested", "failed"; anything else, and
/// none, is confirmed ("confirmed" is the word written).
const char *videoTimelineStatusWire(VideoTimelineStatus status);
VideoTimelineStatus videoTimelineStatusFromWire(const std::optional<std::string> &text);
/// A video whose time line is aligned (or needs no alignment) belongs to its session.
bool isTimelineUsable(VideoTimelineStatus status);

/// "recorder_app_clock", ... "legacy"; anything else gives none.
const char *videoTimelineSourceWire(VideoTimelineSource source);
std::optional<VideoTimelineSource>
videoTimelineSourceFromWire(const std::optional<std::string> &text);

} // namespace zavro
