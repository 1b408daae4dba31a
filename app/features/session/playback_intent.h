#pragma once

#include "domain/models/session/media.h"
#include "panzoomer/models/view_mode.h"
#include "video_player/models/video_info.h"

#include "core/result/failure.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <variant>

namespace zavro {

// The session page never calls the player, the viewport or the notice centre: it writes each
// instruction into its state, and the bridges above the player apply a value once when it differs
// from the previous state's. Each value carries a sequence number so that two equal instructions
// in a row are still two values.

/// Open `video`, at `seekDuration` (a media position) when given, playing when `autoplay`; with
/// `seekToEnd` paused at the end of what is recorded so far.
struct PlaybackLoad
{
    std::int64_t seq = 0;
    VideoInfo video;
    bool autoplay = false;
    std::optional<std::chrono::microseconds> seekDuration;
    bool seekToEnd = false;

    bool operator==(const PlaybackLoad &) const = default;
};

struct PlaybackPlay
{
    std::int64_t seq = 0;
    bool operator==(const PlaybackPlay &) const = default;
};

struct PlaybackPause
{
    std::int64_t seq = 0;
    bool operator==(const PlaybackPause &) const = default;
};

/// Seek to a media position of the selected video; with `play`, play once the seek settled.
struct PlaybackSeek
{
    std::int64_t seq = 0;
    std::chrono::microseconds target{0};
    bool play = false;

    bool operator==(const PlaybackSeek &) const = default;
};

/// Show `failure` for the video `mediaId`, or for the whole player without one.
struct PlaybackSetFailure
{
    std::int64_t seq = 0;
    Failure failure;
    std::optional<std::string> mediaId;

    bool operator==(const PlaybackSetFailure &other) const
    {
        return seq == other.seq && failure.isSameAs(other.failure) && mediaId == other.mediaId;
    }
};

/// The selected video changed in place; the registry playback path updates its track without
/// reopening, the legacy path ignores it.
struct PlaybackTrackUpdated
{
    std::int64_t seq = 0;
    Media media;
    bool operator==(const PlaybackTrackUpdated &) const = default;
};

/// Jump to the live edge of the video already loaded.
struct PlaybackLiveEdgeRequested
{
    std::int64_t seq = 0;
    bool operator==(const PlaybackLiveEdgeRequested &) const = default;
};

using SessionPlaybackIntent =
    std::variant<PlaybackLoad, PlaybackPlay, PlaybackPause, PlaybackSeek, PlaybackSetFailure,
                 PlaybackTrackUpdated, PlaybackLiveEdgeRequested>;

std::int64_t playbackIntentSeq(const SessionPlaybackIntent &intent);
/// "PlaybackSeek(seq: 3, target: 12.000000s, play: true)"; URLs stay out of it.
std::string playbackIntentText(const SessionPlaybackIntent &intent);

/// Set the viewport's content to a video of `size`, then its mode.
struct ViewportApply
{
    std::int64_t seq = 0;
    MediaSize size;
    /// Radians at a horizontal shift of one content width.
    double maxRotation = 0;
    ViewMode mode = ViewMode::Constrained;
    /// None keeps the current scale.
    std::optional<ContentScaling> scaling;

    bool operator==(const ViewportApply &) const = default;
};

/// The local archive of the recording `mediaId` is still being brought up to date.
struct ArchiveUpdatingNotice
{
    std::string mediaId;
    std::int64_t seq = 0;
    bool operator==(const ArchiveUpdatingNotice &) const = default;
};

/// Whether the user follows the live edge or reviews recorded time.
enum class PlaybackViewIntent { Edge, Review };

} // namespace zavro
