/*
 * Reads, writes and uses preview timelines: numbered frame images at a fixed interval, from a
 * local or a cloud source. `readTimeline` is the shared validating reader behind `fromWire`, which
 * accepts both key styles and is told the source, and `fromJson`, which accepts snake case only
 * and reads the source from the object. A timeline is taken whole or not at all.
 * `resolveVideoPreviewTimeline` then picks one from a set, and its frame methods turn a playback
 * position into an index and a URL.
 */
#include "domain/models/session/video_preview_timeline.h"

#include "domain/models/value_text.h"

#include "core/json/json_members.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// The camel-case key, or the snake-case one when the first is missing or null.
const Json *memberByEitherKey(const Json &object, const char *camel, const char *snake)
{
    auto it = object.find(camel);
    // A null counts as missing, so {"width": null} gives no value, and a null camel-case key still
    // lets the snake-case one answer.
    if (it != object.end() && !it->is_null())
        return &*it;
    if (snake) {
        it = object.find(snake);
        if (it != object.end() && !it->is_null())
            return &*it;
    }
    return nullptr;
}

// A count or size from a peer: a number that truncates to 1 or more and fits 32 bits. A fraction
// such as 0.5 would truncate to 0 and later be divided by.
std::optional<std::int64_t> positiveCount(const Json *value)
{
    if (!value || !value->is_number())
        return std::nullopt;
    if (value->is_number_integer()) {
        // Non-negative integers are parsed as unsigned. They are checked in that type because a
        // value above the signed 64-bit range could turn negative if read as signed.
        if (value->is_number_unsigned()) {
            const auto n = value->get<std::uint64_t>();
            if (n < 1 || n > std::uint64_t{std::numeric_limits<std::int32_t>::max()})
                return std::nullopt;
            return static_cast<std::int64_t>(n);
        }
        const auto n = value->get<std::int64_t>();
        if (n < 1 || n > std::numeric_limits<std::int32_t>::max())
            return std::nullopt;
        return n;
    }
    const double real = value->get<double>();
    // The upper bound is 2^31, the first value too large for 32 signed bits, and is itself
    // excluded: 2147483647.5 still truncates to a valid count. Checking before the cast matters,
    // as casting an out-of-range or non-finite double is undefined.
    if (!std::isfinite(real) || real < 1.0 || real >= 2147483648.0)
        return std::nullopt;
    return static_cast<std::int64_t>(real);
}

std::optional<VideoPreviewTimeline> readTimeline(const Json &value, VideoPreviewSource source,
                                                 bool snakeOnly)
{
    if (!value.is_object())
        return std::nullopt;
    // In snake-only mode the snake-case key takes the first place and no second key is tried, so a
    // camel-case key is ignored.
    const auto key = [&](const char *camel, const char *snake) {
        return snakeOnly ? memberByEitherKey(value, snake, nullptr)
                         : memberByEitherKey(value, camel, snake);
    };
    auto version = jsonNonEmptyText(key("version", "version"));
    auto interval = positiveCount(key("intervalMs", "interval_ms"));
    auto frames = positiveCount(key("frameCount", "frame_count"));
    auto width = positiveCount(key("width", "width"));
    auto height = positiveCount(key("height", "height"));
    auto pattern = jsonNonEmptyText(key("filePattern", "file_pattern"));
    auto base = jsonNonEmptyText(key("baseUrl", "base_url"));
    // One missing or malformed field rejects the timeline, so the frame arithmetic and URL
    // building do not start from partial data.
    if (!version || !interval || !frames || !width || !height || !pattern || !base)
        return std::nullopt;
    // The values are passed by position, and the four counts share one type: swapping two of them
    // would still compile.
    return VideoPreviewTimeline{source,  std::move(*version), *interval,       *frames, *width,
                                *height, std::move(*pattern), std::move(*base)};
}

bool replaceFirst(std::string &text, std::string_view placeholder, const std::string &with)
{
    // Replaces the first occurrence only and leaves the text as it is when there is none.
    const auto at = text.find(placeholder);
    if (at == std::string::npos)
        return false;
    text.replace(at, placeholder.size(), with);
    return true;
}

} // namespace

const char *videoPreviewSourceWire(VideoPreviewSource source)
{
    // Any value other than `Local` is written as "cloud"; a third source would need a branch here
    // and in the reader below.
    return source == VideoPreviewSource::Local ? "local" : "cloud";
}

Result<VideoPreviewSource> videoPreviewSourceFromWire(std::string_view word)
{
    if (word == "local")
        return VideoPreviewSource::Local;
    if (word == "cloud")
        return VideoPreviewSource::Cloud;
    return Failure::decoding("unknown VideoPreviewSource: " + std::string{word});
}

std::optional<VideoPreviewTimeline> VideoPreviewTimeline::fromWire(const Json &value,
                                                                   VideoPreviewSource source)
{
    return readTimeline(value, source, false);
}

Json VideoPreviewTimeline::toWire() const
{
    // The source is left out because the key in the enclosing set, "local" or "cloud", carries it.
    // `fromWire` gets it back as an argument.
    Json json = Json::object();
    json["version"] = version;
    json["intervalMs"] = intervalMs;
    json["frameCount"] = frameCount;
    json["width"] = width;
    json["height"] = height;
    json["filePattern"] = filePattern;
    json["baseUrl"] = baseUrl;
    return json;
}

Json VideoPreviewTimeline::toJson() const
{
    Json json = Json::object();
    // This form stands alone, so it names its source; `fromJson` requires that key. The other keys
    // are snake case, the only style `fromJson` reads, so the two must change together.
    json["source"] = videoPreviewSourceWire(source);
    json["version"] = version;
    json["interval_ms"] = intervalMs;
    json["frame_count"] = frameCount;
    json["width"] = width;
    json["height"] = height;
    json["file_pattern"] = filePattern;
    json["base_url"] = baseUrl;
    return json;
}

Result<VideoPreviewTimeline> VideoPreviewTimeline::fromJson(const Json &json)
{
    if (!json.is_object())
        return Failure::decoding("VideoPreviewTimeline is not an object");
    const auto sourceWord = json.find("source");
    // The type is checked before `get_ref`, which throws when the value is not a string.
    if (sourceWord == json.end() || !sourceWord->is_string())
        return Failure::decoding("VideoPreviewTimeline has no source");
    auto source = videoPreviewSourceFromWire(sourceWord->get_ref<const std::string &>());
    // An unknown word keeps its own failure message, which names the word, instead of the general
    // one below.
    if (!source)
        return source.failure();
    auto timeline = readTimeline(json, *source, true);
    if (!timeline)
        return Failure::decoding("VideoPreviewTimeline has a missing or malformed field");
    return *timeline;
}

std::int64_t VideoPreviewTimeline::frameIndexForPosition(std::chrono::microseconds position) const
{
    if (position.count() < 0)
        return 0;
    // A value built by hand may still carry a zero; the division must never see it.
    const auto interval = std::max<std::int64_t>(intervalMs, 1);
    const auto lastFrame = std::max<std::int64_t>(frameCount, 1) - 1;
    // Microseconds become milliseconds, then whole intervals: 12,345,678 µs is 12,345 ms, and an
    // interval of 5,000 ms gives frame 2.
    const auto index = position.count() / 1000 / interval;
    // A position past the end shows the last frame: with 2 frames, index 2 becomes 1.
    return std::clamp<std::int64_t>(index, 0, lastFrame);
}

std::string VideoPreviewTimeline::frameUrlForPosition(std::chrono::microseconds position) const
{
    const auto index = std::to_string(frameIndexForPosition(position));
    std::string fileName = filePattern;
    // The padded placeholder is looked for first, and only one kind is filled in. A pattern with
    // neither gives the same file name for each position.
    if (fileName.find("%06d") != std::string::npos) {
        // Index 42 becomes "000042". An index of six or more digits is used unpadded, and the size
        // test also keeps the unsigned subtraction from wrapping round.
        const auto padded = index.size() < 6 ? std::string(6 - index.size(), '0') + index : index;
        replaceFirst(fileName, "%06d", padded);
    } else {
        replaceFirst(fileName, "%d", index);
    }
    std::string url = baseUrl;
    // Adds the slash only where it is missing, so base URLs with and without one give the same
    // result.
    if (url.empty() || url.back() != '/')
        url += '/';
    return url + fileName;
}

std::string VideoPreviewTimeline::toString() const
{
    return ValueText("VideoPreviewTimeline")
        .field("source", std::string{"VideoPreviewSource."} + videoPreviewSourceWire(source))
        .field("version", version)
        .field("intervalMs", valueText(intervalMs))
        .field("frameCount", valueText(frameCount))
        .field("width", valueText(width))
        .field("height", valueText(height))
        .field("filePattern", filePattern)
        .field("baseUrl", baseUrl)
        .str();
}

std::optional<VideoPreviewTimelineSet> VideoPreviewTimelineSet::fromWire(const Json &value)
{
    if (!value.is_object())
        return std::nullopt;
    VideoPreviewTimelineSet set;
    // Each half is read independently: a null or malformed "local" leaves that half empty and does
    // not spoil a valid "cloud".
    if (const auto it = value.find("local"); it != value.end())
        set.local = VideoPreviewTimeline::fromWire(*it, VideoPreviewSource::Local);
    if (const auto it = value.find("cloud"); it != value.end())
        set.cloud = VideoPreviewTimeline::fromWire(*it, VideoPreviewSource::Cloud);
    // A set read from the wire therefore holds at least one timeline.
    if (!set.local && !set.cloud)
        return std::nullopt;
    return set;
}

Json VideoPreviewTimelineSet::toWire() const
{
    Json json = Json::object();
    // An absent half is omitted, not written as null. With both absent the result is an empty
    // object, which `fromWire` reads as none.
    if (local)
        json["local"] = local->toWire();
    if (cloud)
        json["cloud"] = cloud->toWire();
    return json;
}

std::string VideoPreviewTimelineSet::toString() const
{
    const auto show = [](const VideoPreviewTimeline &timeline) { return timeline.toString(); };
    return ValueText("VideoPreviewTimelineSet")
        .field("local", optionalText(local, show))
        .field("cloud", optionalText(cloud, show))
        .str();
}

std::optional<VideoPreviewTimeline>
resolveVideoPreviewTimeline(const std::optional<std::string> &connectedBoxNodeId,
                            SessionPlaybackMode mode,
                            const std::optional<std::string> &recorderNodeId,
                            const std::optional<VideoPreviewTimelineSet> &set)
{
    if (!set)
        return std::nullopt;
    // Both ids must be known and equal; two missing ids do not count as the same box.
    const bool onOwnBox =
        connectedBoxNodeId && recorderNodeId && *connectedBoxNodeId == *recorderNodeId;
    if (mode == SessionPlaybackMode::VodCloud) {
        if (set->cloud)
            return set->cloud;
        // Cloud playback prefers cloud previews and falls back to local ones only when connected
        // to the box that recorded the video.
        return onOwnBox ? set->local : std::nullopt;
    }
    // Covers the live, local and unresolved modes. Away from the recording box its local previews
    // are not offered, even when the set has no cloud ones; the result is then none.
    if (!onOwnBox)
        return set->cloud;
    // On the recording box the preference is reversed: local first, then cloud, which may be none
    // too.
    return set->local ? set->local : set->cloud;
}

} // namespace zavro
