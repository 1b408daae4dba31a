#pragma once

#include "domain/models/session/session_enums.h"

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace zavro {

/// The outcome of the playback decision for one video, kept for diagnostics.
struct SessionPlaybackResolution
{
    std::string sessionId;
    std::string mediaId;
    bool isRecording = false;
    bool recorderReachable = false;
    bool hasLocalSnapshot = false;
    std::optional<std::string> recorderHlsUrl;
    std::optional<std::string> cloudUrl;
    SessionPlaybackMode mode = SessionPlaybackMode::Unresolved;
    std::optional<std::string> selectedUrl;
    std::vector<std::string> failoverUrls;
    std::string reason;
    std::int64_t decidedAtMs = 0;

    bool operator==(const SessionPlaybackResolution &) const = default;
};

/// The text form for logs. URLs appear as their host (and port) only: a signed cloud URL carries
/// its credentials in the query, and a log line must never hold them.
std::string sessionPlaybackResolutionText(const SessionPlaybackResolution &resolution);
/// The host (and port) of a URL, "null" for none, "<no host>" for a text without one.
std::string urlHostText(const std::optional<std::string> &url);

/// The media server's view of its two remote sources; each unknown until its first report.
struct MediaSourceHealth
{
    std::optional<bool> recorder;
    std::optional<bool> server;
    std::chrono::system_clock::time_point updatedAt;

    static MediaSourceHealth initial() { return {}; }
    /// `updatedAt` is not compared: a fresh report of the same health is no change.
    bool operator==(const MediaSourceHealth &other) const
    {
        return recorder == other.recorder && server == other.server;
    }
};

} // namespace zavro
