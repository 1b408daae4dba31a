#include "data/services/media_server/v2/canonical_manifest_store.h"

#include "data/services/media_server/playback_handle_registry.h"

#include "core/json/bounded_json.h"

#include <nlohmann/json.hpp>

#include <QFile>

#include <algorithm>
#include <limits>
#include <map>
#include <system_error>
#include <utility>

#include <unistd.h>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;
using std::chrono::microseconds;

constexpr std::string_view mediaSequenceTag = "#EXT-X-MEDIA-SEQUENCE:";
constexpr std::string_view discontinuitySequenceTag = "#EXT-X-DISCONTINUITY-SEQUENCE:";

/// A non-negative integer member; reals (also 5.0) and negatives are none.
std::optional<std::int64_t> naturalOf(const Json &json, const char *key)
{
    const auto it = json.find(key);
    if (it == json.end() || !it->is_number_integer())
        return std::nullopt;
    if (it->is_number_unsigned()) {
        const auto value = it->get<std::uint64_t>();
        if (value > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
            return std::nullopt;
        return static_cast<std::int64_t>(value);
    }
    const auto value = it->get<std::int64_t>();
    return value >= 0 ? std::optional(value) : std::nullopt;
}

Failure fileFailure(const std::string &what, const std::filesystem::path &path,
                    std::error_code error)
{
    return failureFromException(
        std::make_exception_ptr(std::filesystem::filesystem_error(what, path, error)));
}

std::filesystem::path withSuffix(std::filesystem::path path, std::string_view suffix)
{
    path += std::string(suffix);
    return path;
}

std::optional<HlsManifest> readManifest(const std::filesystem::path &file,
                                        const std::string &trackId)
{
    QFile in(QString::fromStdString(file.string()));
    if (!in.open(QIODevice::ReadOnly))
        return std::nullopt;
    const auto text = in.readAll().toStdString();
    const auto json = BoundedJson::parse(text, JsonLimits::documentState());
    if (!json || !json.value().is_object())
        return std::nullopt;
    auto manifest = CanonicalManifestStore::fromJson(json.value());
    if (!manifest || manifest.value().trackId != trackId)
        return std::nullopt;
    return std::move(manifest).value();
}

} // namespace

Json CanonicalManifestStore::toJson(const HlsManifest &manifest)
{
    Json json = Json::object();
    json["schemaVersion"] = 1;
    json["trackId"] = manifest.trackId;
    json["lifecycle"] = memberName(manifest.lifecycle);
    json["targetDurationUs"] = manifest.targetDuration.count();
    json["mediaSequence"] = manifest.mediaSequence;
    json["discontinuitySequence"] = manifest.discontinuitySequence;
    json["headerLines"] = manifest.headerLines;
    Json segments = Json::array();
    for (const auto &segment : manifest.segments) {
        Json item = Json::object();
        item["discontinuitySequence"] = segment.key.discontinuitySequence;
        item["mediaSequence"] = segment.key.mediaSequence;
        item["durationUs"] = segment.duration.count();
        item["mediaPositionUs"] = segment.mediaPosition.count();
        item["tags"] = segment.tags;
        segments.push_back(std::move(item));
    }
    json["segments"] = std::move(segments);
    return json;
}

Result<HlsManifest> CanonicalManifestStore::fromJson(const Json &json)
{
    if (!json.is_object())
        return Failure::decoding("Invalid canonical manifest");
    const auto version = json.find("schemaVersion");
    if (version == json.end() || !version->is_number_integer() || *version != 1)
        return Failure::decoding("Unsupported canonical manifest schema");
    const auto trackId = json.find("trackId");
    const auto lifecycle = json.find("lifecycle");
    const auto target = naturalOf(json, "targetDurationUs");
    const auto media = naturalOf(json, "mediaSequence");
    const auto discontinuity = naturalOf(json, "discontinuitySequence");
    const auto headers = json.find("headerLines");
    const auto segments = json.find("segments");
    if (trackId == json.end() || !trackId->is_string() || trackId->get<std::string>().empty() ||
        lifecycle == json.end() || !lifecycle->is_string() || !target || !media || !discontinuity ||
        headers == json.end() || !headers->is_array() || segments == json.end() ||
        !segments->is_array())
        return Failure::decoding("Invalid canonical manifest");
    HlsManifest manifest;
    manifest.trackId = trackId->get<std::string>();
    const auto lifecycleName = lifecycle->get<std::string>();
    if (lifecycleName == "finalized")
        manifest.lifecycle = TrackLifecycle::Finalized;
    else if (lifecycleName != "growing")
        return Failure::decoding("Invalid canonical lifecycle");
    manifest.targetDuration = microseconds{*target};
    manifest.mediaSequence = *media;
    manifest.discontinuitySequence = *discontinuity;
    for (const auto &line : *headers) {
        if (!line.is_string())
            return Failure::decoding("Invalid canonical headers");
        manifest.headerLines.push_back(line.get<std::string>());
    }
    for (const auto &item : *segments) {
        if (!item.is_object())
            return Failure::decoding("Invalid canonical segment");
        const auto segmentDiscontinuity = naturalOf(item, "discontinuitySequence");
        const auto segmentMedia = naturalOf(item, "mediaSequence");
        const auto duration = naturalOf(item, "durationUs");
        const auto position = naturalOf(item, "mediaPositionUs");
        const auto tags = item.find("tags");
        if (!segmentDiscontinuity || !segmentMedia || !duration || !position ||
            tags == item.end() || !tags->is_array())
            return Failure::decoding("Invalid canonical segment fields");
        HlsSegment segment;
        segment.key = SegmentKey{manifest.trackId, *segmentDiscontinuity, *segmentMedia};
        segment.duration = microseconds{*duration};
        segment.mediaPosition = microseconds{*position};
        for (const auto &tag : *tags) {
            if (!tag.is_string())
                return Failure::decoding("Invalid canonical segment tags");
            segment.tags.push_back(tag.get<std::string>());
        }
        manifest.segments.push_back(std::move(segment));
    }
    return manifest;
}

Result<HlsManifest> CanonicalManifestStore::merge(const std::optional<HlsManifest> &stored,
                                                  const HlsManifest &fresh)
{
    if (!stored) {
        HlsManifest empty = fresh;
        empty.segments.clear();
        return merge(empty, fresh);
    }
    if (stored->trackId != fresh.trackId)
        return Failure::decoding("Cannot merge manifests of different tracks");
    // Keyed by (media, discontinuity): the canonical order; a fresh segment replaces a stored one.
    std::map<std::pair<std::int64_t, std::int64_t>, const HlsSegment *> byKey;
    for (const auto *side : {&*stored, &fresh}) {
        for (const auto &segment : side->segments)
            byKey[{segment.key.mediaSequence, segment.key.discontinuitySequence}] = &segment;
    }
    HlsManifest merged;
    merged.trackId = fresh.trackId;
    microseconds position{0};
    for (const auto &[order, segment] : byKey) {
        HlsSegment canonical;
        canonical.key = SegmentKey{fresh.trackId, order.second, order.first};
        canonical.duration = segment->duration;
        canonical.mediaPosition = position;
        canonical.tags = segment->tags;
        position += segment->duration;
        merged.segments.push_back(std::move(canonical));
    }
    merged.lifecycle = stored->lifecycle == TrackLifecycle::Finalized ||
                               fresh.lifecycle == TrackLifecycle::Finalized
                           ? TrackLifecycle::Finalized
                           : TrackLifecycle::Growing;
    merged.targetDuration = std::max(stored->targetDuration, fresh.targetDuration);
    merged.mediaSequence =
        merged.segments.empty() ? fresh.mediaSequence : merged.segments.front().key.mediaSequence;
    merged.discontinuitySequence = merged.segments.empty()
                                       ? fresh.discontinuitySequence
                                       : merged.segments.front().key.discontinuitySequence;
    const auto &headers = fresh.headerLines.empty() ? stored->headerLines : fresh.headerLines;
    bool sawMedia = false;
    bool sawDiscontinuity = false;
    for (const auto &line : headers) {
        if (line.starts_with(mediaSequenceTag)) {
            merged.headerLines.push_back(std::string(mediaSequenceTag) +
                                         std::to_string(merged.mediaSequence));
            sawMedia = true;
        } else if (line.starts_with(discontinuitySequenceTag)) {
            merged.headerLines.push_back(std::string(discontinuitySequenceTag) +
                                         std::to_string(merged.discontinuitySequence));
            sawDiscontinuity = true;
        } else {
            merged.headerLines.push_back(line);
        }
    }
    if (!sawMedia)
        merged.headerLines.push_back(std::string(mediaSequenceTag) +
                                     std::to_string(merged.mediaSequence));
    if (!sawDiscontinuity)
        merged.headerLines.push_back(std::string(discontinuitySequenceTag) +
                                     std::to_string(merged.discontinuitySequence));
    return merged;
}

QCoro::Task<std::optional<HlsManifest>>
CanonicalManifestStore::load(RegisteredPlaybackTrack track) const
{
    const auto file = m_layout.canonicalManifestFile(track);
    if (!file)
        co_return std::nullopt;
    for (const auto &candidate : {file.value(), withSuffix(file.value(), previousSuffix)}) {
        if (auto manifest = readManifest(candidate, track.track.trackId))
            co_return manifest;
    }
    co_return std::nullopt;
}

QCoro::Task<Result<std::optional<HlsManifest>>>
CanonicalManifestStore::mergeAndPersist(HlsManifest fresh, std::function<bool()> isCurrent,
                                        RegisteredPlaybackTrack track) const
{
    using Answer = Result<std::optional<HlsManifest>>;
    if (!isCurrent())
        co_return Answer{std::optional<HlsManifest>{}};
    const auto file = m_layout.canonicalManifestFile(track);
    if (!file)
        co_return file.failure();
    const auto stored = co_await load(track);
    auto merged = merge(stored, fresh);
    if (!merged)
        co_return merged.failure();

    const auto &main = file.value();
    const auto next = withSuffix(main, nextSuffix);
    const auto previous = withSuffix(main, previousSuffix);
    std::error_code error;
    std::filesystem::create_directories(main.parent_path(), error);
    if (error)
        co_return fileFailure("Creating the track directory failed", main.parent_path(), error);
    {
        QFile out(QString::fromStdString(next.string()));
        const auto text = QByteArray::fromStdString(BoundedJson::dump(toJson(merged.value())));
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) ||
            out.write(text) != text.size() || !out.flush() || ::fsync(out.handle()) != 0) {
            const auto code = std::error_code(errno ? errno : EIO, std::generic_category());
            out.close();
            std::filesystem::remove(next, error);
            co_return fileFailure("Writing the canonical manifest failed", next, code);
        }
    }
    if (!isCurrent()) {
        std::filesystem::remove(next, error);
        co_return Answer{std::optional<HlsManifest>{}};
    }
    std::filesystem::remove(previous, error);
    if (std::filesystem::exists(main, error)) {
        std::filesystem::rename(main, previous, error);
        if (error)
            co_return fileFailure("Keeping the previous canonical manifest failed", main, error);
    }
    std::filesystem::rename(next, main, error);
    if (error) {
        std::error_code restore;
        if (!std::filesystem::exists(main, restore) && std::filesystem::exists(previous, restore))
            std::filesystem::rename(previous, main, restore);
        co_return fileFailure("Replacing the canonical manifest failed", main, error);
    }
    std::filesystem::remove(previous, error);
    co_return Answer{std::optional<HlsManifest>(std::move(merged).value())};
}

} // namespace zavro
