#pragma once

#include "domain/models/session/session_playback_resolution.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

namespace zavro {

/// A running recording whose box has been gone for longer than this is taken as stopped; an age
/// of exactly six hours is not stale yet.
inline constexpr auto staleRecordingAge = std::chrono::hours{6};

/// The facts one playback decision rests on; the caller gathers them.
struct SessionPlaybackInputs
{
    std::string sessionId;
    std::string mediaId;
    /// The recording of the video is still running.
    bool isRecording = false;
    /// The box that recorded the video is the box connected now.
    bool recorderReachable = false;
    /// The media server holds a local copy of the video.
    bool hasLocalSnapshot = false;
    /// The box's HLS URL, already validated and rebased by the caller.
    std::optional<std::string> recorderHlsUrl;
    /// The signed cloud playback URL, when one is known.
    std::optional<std::string> cloudUrl;
    /// The computer has no network connection.
    bool offline = false;
    /// A box is connected and it is not the video's box.
    bool otherRecorderConnected = false;
    /// Now minus the start of the video.
    std::chrono::milliseconds recordingAge{0};
    std::int64_t decidedAtMs = 0;
};

/// Decides where the player takes one video from: live from the box, on demand from the box or a
/// local copy, from the cloud copy, or nowhere. Pure; every combination of inputs has an answer.
SessionPlaybackResolution resolveSessionPlayback(const SessionPlaybackInputs &inputs);

/// `url` moved onto the address the box is reached under now: `baseUrl` (its scheme, host and
/// port) with the path of `url`; the query and fragment of `url` are dropped. `url` unchanged when
/// `baseUrl` does not parse or has no host.
std::string rebaseRecorderUrl(const std::string &url, const std::string &baseUrl);

/// The placeholder URL of a local copy that has no box URL. Its host is under the reserved
/// ".invalid" domain, so it can never be reached; only its path, "/hls/<media id>/stream.m3u8"
/// with the id percent-encoded, carries meaning.
std::string localCacheIdentity(const std::string &mediaId);

} // namespace zavro
