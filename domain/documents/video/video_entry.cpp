/*
 * Decodes the video entries held in a session document's add-set into VideoV2 values and picks out
 * the usable or purged ones. The session-level queries start from entriesOf, which keeps only JSON
 * objects. They then either decode an entry in full through read or look at its raw members. In
 * read, strict fields fail the whole entry on a wrong kind, while lenient ones are left unset.
 */
#include "domain/documents/video/video_entry.h"

#include "core/time/iso_time.h"
#include "domain/crdt/document_field_reader.h"
#include "domain/documents/document_values.h"

#include "crdt/document/crdt_document.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <cmath>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

std::optional<ThumbnailStage> stageOfValue(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return thumbnailStageFromWire(value->get<std::string>());
}

// The stage can also travel as the "v" query item of the thumbnail URL. It is fully decoded first,
// so a percent-encoded value matches like a plain one.
std::optional<ThumbnailStage> stageOfUrl(const std::string &url)
{
    const QUrl parsed(QString::fromStdString(url));
    const QUrlQuery query(parsed);
    if (!query.hasQueryItem(QStringLiteral("v")))
        return std::nullopt;
    return thumbnailStageFromWire(
        query.queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded).toStdString());
}

// Works on the raw JSON, so a purged entry can be recognised without decoding its other fields,
// which might fail.
bool isPurged(const Json &entry)
{
    const auto *storage = jsonMember(entry, VideoKeys::storageState);
    return storage && storage->is_string() &&
           storage->get_ref<const std::string &>() == VideoKeys::purged;
}

} // namespace

Result<VideoV2> VideoEntry::read(const Json &entry, const ZavroLogger &log)
{
    const DocumentFieldReader fields(entry, "video entry");
    VideoV2 video;
    ZAVRO_READ(id, fields.strictText(VideoKeys::id));
    video.id = id.value_or("");
    ZAVRO_READ(cameraId, fields.strictText(VideoKeys::cameraId));
    video.cameraId = cameraId.value_or("");
    ZAVRO_READ(cameraName, fields.strictText(VideoKeys::cameraName));
    video.cameraName = std::move(cameraName);
    if (const auto started = fields.lenientText(VideoKeys::startedAt)) {
        if (const auto parsed = parseIsoTime(*started))
            video.startedAt = parsed->time;
    }
    // Zero is a valid duration here, but the gap further down must be above zero: a durationMs of
    // 0 is stored, a gapMs of 0 is not.
    if (const auto millis = fields.lenientInt(VideoKeys::durationMs); millis && *millis >= 0)
        video.duration = std::chrono::milliseconds{*millis};
    ZAVRO_READ(storage, fields.strictText(VideoKeys::storageState));
    video.storageState = videoStorageStateFromWire(storage);
    ZAVRO_READ(localUrl, fields.strictText(VideoKeys::localUrl));
    video.localUrl = std::move(localUrl);

    // Kept apart from video.thumbnailStage because the URL rule below asks whether the entry
    // itself named a stage, not whether one was derived.
    const auto namedStage = stageOfValue(fields.value(VideoKeys::thumbnailStage));
    video.thumbnailStage = namedStage;
    if (!video.thumbnailStage) {
        if (const auto url = fields.lenientText(VideoKeys::thumbnailUrl); url && !url->empty())
            video.thumbnailStage = stageOfUrl(*url);
    }
    // Last resort, after the named stage and the URL. Other storage states, such as Recording,
    // stay without a stage.
    if (!video.thumbnailStage && (video.storageState == VideoStorageState::Local ||
                                  video.storageState == VideoStorageState::Cloud ||
                                  video.storageState == VideoStorageState::Both))
        video.thumbnailStage = ThumbnailStage::Official;
    // The URL is kept only for these states or a named stage. A Cloud video without a named stage
    // may take its stage from the URL above, yet its thumbnailUrl stays unset.
    if (video.storageState == VideoStorageState::Local ||
        video.storageState == VideoStorageState::Recording || namedStage) {
        ZAVRO_READ(thumbnailUrl, fields.strictText(VideoKeys::thumbnailUrl));
        video.thumbnailUrl = std::move(thumbnailUrl);
    }

    ZAVRO_READ(continuation, fields.strictText(VideoKeys::continuationOf));
    video.continuationOf = std::move(continuation);
    if (const auto gap = fields.lenientInt(VideoKeys::gapMs); gap && *gap > 0)
        video.gap = std::chrono::milliseconds{*gap};
    ZAVRO_READ(gapReason, fields.strictText(VideoKeys::gapReason));
    video.gapReason = std::move(gapReason);
    ZAVRO_READ(rotation, fields.strictNumber(VideoKeys::rotation));
    video.rotation = rotation.value_or(0.0);
    // Width and height are judged separately, so one can be kept while the other is dropped.
    // Fractions are cut off: 1920.7 becomes 1920.
    for (const auto &[key, target] :
         {std::pair{VideoKeys::width, &video.width}, std::pair{VideoKeys::height, &video.height}}) {
        ZAVRO_READ(size, fields.strictNumber(key));
        // A frame size that does not fit 32 bits (or is negative) is no size.
        if (size && std::isfinite(*size) && *size >= 0 && *size < 2147483648.0)
            *target = static_cast<std::int64_t>(*size);
    }
    ZAVRO_READ(recorder, fields.strictText(VideoKeys::recorderNodeId));
    video.recorderNodeId = std::move(recorder);
    ZAVRO_READ(scale, fields.strictNumber(VideoKeys::timelineScale));
    if (scale) {
        // A peer can send a scale of 0 or below; dividing by it would give infinite positions, so
        // it counts as absent.
        if (std::isfinite(*scale) && *scale > 0.0)
            video.timelineScale = *scale;
        else
            log.warning("Ignoring timelineScale " + std::to_string(*scale) + " of video " +
                        video.id);
    }
    ZAVRO_READ(status, fields.strictText(VideoKeys::timelineStatus));
    video.timelineStatus = videoTimelineStatusFromWire(status);
    ZAVRO_READ(source, fields.strictText(VideoKeys::timelineSource));
    video.timelineSource = videoTimelineSourceFromWire(source);
    ZAVRO_READ(confidence, fields.strictNumber(VideoKeys::timelineConfidence));
    video.timelineConfidence = confidence;
    if (const auto *preview = fields.value(VideoKeys::previewTimeline))
        video.previewTimeline = VideoPreviewTimelineSet::fromWire(*preview);
    return video;
}

// Returns copies in the set's own iteration order; a session without the video set gives an empty
// list.
std::vector<JsonValue> VideoEntry::entriesOf(const CrdtDocument &session)
{
    std::vector<JsonValue> entries;
    if (const auto *videos = session.addSets.find(VideoKeys::sessionSet)) {
        for (const auto &[id, entry] : videos->entries()) {
            if (entry.element.get().is_object())
                entries.push_back(entry.element);
        }
    }
    return entries;
}

Result<std::optional<VideoV2>> VideoEntry::firstOf(const CrdtDocument &session,
                                                   const ZavroLogger &log)
{
    for (const auto &entry : entriesOf(session)) {
        // Tested before decoding, so a malformed purged entry cannot fail the search.
        if (isPurged(entry.get()))
            continue;
        ZAVRO_READ(video, read(entry.get(), log));
        // A missing id was read as empty text, and such an entry is passed over. "First" means
        // first in the order of entriesOf.
        if (!video.id.empty() && isTimelineUsable(video.timelineStatus))
            return std::optional<VideoV2>{std::move(video)};
    }
    return std::optional<VideoV2>{};
}

Result<std::vector<VideoV2>> VideoEntry::usableOf(const CrdtDocument &session,
                                                  const ZavroLogger &log)
{
    std::vector<VideoV2> videos;
    for (const auto &entry : entriesOf(session)) {
        // Each entry is decoded before it is filtered, so one wrong kind fails the whole list,
        // even in a purged entry. Unlike firstOf, a video with an empty id is kept.
        ZAVRO_READ(video, read(entry.get(), log));
        if (video.storageState == VideoStorageState::Purged ||
            !isTimelineUsable(video.timelineStatus))
            continue;
        videos.push_back(std::move(video));
    }
    return videos;
}

std::set<std::string> VideoEntry::purgedIdsOf(const CrdtDocument &session)
{
    std::set<std::string> ids;
    for (const auto &entry : entriesOf(session)) {
        if (!isPurged(entry.get()))
            continue;
        // Entries without a usable id are skipped, and repeated ids collapse in the set. Nothing
        // is decoded strictly here, so this query has no failure result.
        if (auto id = jsonNonEmptyText(jsonMember(entry.get(), VideoKeys::id)))
            ids.insert(std::move(*id));
    }
    return ids;
}

} // namespace zavro
