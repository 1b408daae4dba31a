#pragma once

#include "domain/models/session/session_enums.h"

#include "core/result/result.h"

#include <nlohmann/json_fwd.hpp>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// Who made a preview frame strip: the box or the cloud.
enum class VideoPreviewSource { Local, Cloud };
/// "local", "cloud".
const char *videoPreviewSourceWire(VideoPreviewSource source);
/// An unknown word is a decoding failure.
Result<VideoPreviewSource> videoPreviewSourceFromWire(std::string_view word);

/// A strip of still frames taken from a video every `intervalMs`, stored as numbered image files
/// in one folder. Every field is checked when read: no reader sees a zero interval or frame count.
struct VideoPreviewTimeline
{
    VideoPreviewSource source = VideoPreviewSource::Local;
    std::string version;
    std::int64_t intervalMs = 1;
    std::int64_t frameCount = 1;
    std::int64_t width = 1;
    std::int64_t height = 1;
    /// A frame's file name with "%06d" or "%d" for its index.
    std::string filePattern;
    /// The folder of the frames.
    std::string baseUrl;

    /// Reads one timeline object of the wire form; the source is the key it stood under. Each key
    /// is looked up in camel case, then in snake case. None unless "version", "filePattern" and
    /// "baseUrl" are non-empty texts and the four numbers are numbers that truncate to 1 or more
    /// (and fit 32 bits).
    static std::optional<VideoPreviewTimeline> fromWire(const nlohmann::ordered_json &value,
                                                        VideoPreviewSource source);
    /// The seven camel-case keys; the source is not part of it.
    nlohmann::ordered_json toWire() const;

    /// The generic form: snake-case keys with "source"; a bad source word or a missing or bad key
    /// is a decoding failure.
    nlohmann::ordered_json toJson() const;
    static Result<VideoPreviewTimeline> fromJson(const nlohmann::ordered_json &json);

    /// The frame shown at `position`: 0 before the start, the last frame past the end.
    std::int64_t frameIndexForPosition(std::chrono::microseconds position) const;
    /// `baseUrl`, "/" unless it ends with one, and the file name of that frame. The pattern is
    /// substituted as text, never handed to a formatter: it comes from a peer.
    std::string frameUrlForPosition(std::chrono::microseconds position) const;

    bool operator==(const VideoPreviewTimeline &) const = default;
    std::string toString() const;
};

/// The box's and the cloud's strip of one video; at least one of them when read from the wire.
struct VideoPreviewTimelineSet
{
    std::optional<VideoPreviewTimeline> local;
    std::optional<VideoPreviewTimeline> cloud;

    /// None unless the value is an object with at least one readable side; a malformed side is
    /// left out.
    static std::optional<VideoPreviewTimelineSet> fromWire(const nlohmann::ordered_json &value);
    /// "local" and "cloud" as present.
    nlohmann::ordered_json toWire() const;

    bool operator==(const VideoPreviewTimelineSet &) const = default;
    std::string toString() const;
};

/// The strip a video shows. It is on its own box when both node ids are known and equal; played
/// from the cloud it prefers the cloud strip (the local one only on its own box); otherwise its
/// own box's strip first and the cloud strip as fallback, and off its box only the cloud strip.
std::optional<VideoPreviewTimeline>
resolveVideoPreviewTimeline(const std::optional<std::string> &connectedBoxNodeId,
                            SessionPlaybackMode mode,
                            const std::optional<std::string> &recorderNodeId,
                            const std::optional<VideoPreviewTimelineSet> &set);

} // namespace zavro
