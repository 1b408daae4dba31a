/*
 * Translates between the inbox's in-memory values and the text kept in its database rows. The
 * writers turn videos and events into JSON arrays; readVideos and readEvents parse such arrays
 * back, and fromRow runs both before it copies a row's plain columns. Two video writers feed one
 * reader and each leaves out members the other writes, so member names and the defaults used on
 * reading must stay in step. The methods share no state.
 */
#include "data/repositories/inbox/inbox_stored_forms.h"

#include "data/services/zavro_db/dao/imported_session_dao.h"
#include "data/services/zavro_db/dao/saved_shared_scene_dao.h"

#include "core/json/bounded_json.h"
#include "core/json/json_members.h"
#include "core/result/try_field.h"
#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>

#include <cctype>
#include <cmath>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;
using TimePoint = std::chrono::system_clock::time_point;

// Text that parseIsoTime refuses becomes nullopt, which lets readVideos fall back to the epoch and
// readEvents drop the event.
std::optional<TimePoint> timeOf(const std::string &text)
{
    if (const auto parsed = parseIsoTime(text))
        return parsed->time;
    return std::nullopt;
}

TimePoint toTime(const DbDateTime &value)
{
    return std::chrono::time_point_cast<TimePoint::duration>(value.instant);
}

// An empty column stays empty instead of turning into the epoch.
std::optional<TimePoint> toTime(const std::optional<DbDateTime> &value)
{
    if (!value)
        return std::nullopt;
    return toTime(*value);
}

// Empty text counts as blank too, since the loop then finds nothing to refuse. The cast matters
// because std::isspace is undefined for a negative char, which a byte of UTF-8 text can be.
bool isBlank(std::string_view text)
{
    for (const char c : text) {
        if (!std::isspace(static_cast<unsigned char>(c)))
            return false;
    }
    return true;
}

// Insists on an array at the top level; column only names the culprit in that failure, while a
// parser failure is handed on as it came.
Result<Json> arrayOf(std::string_view text, const char *column)
{
    auto parsed = BoundedJson::parse(text);
    if (!parsed)
        return parsed.failure();
    if (!parsed->is_array())
        return Failure::decoding(std::string{column} + " is not an array");
    return std::move(parsed).value();
}

} // namespace

std::string InboxStoredForms::videosFromShare(const std::vector<SharedSessionVideo> &videos)
{
    // Start from an explicit array: a default Json is null, so an empty list would be stored as
    // null and arrayOf would refuse it on the next read. Members are stored in the order they are
    // set, because Json is an ordered_json.
    Json list = Json::array();
    for (const auto &video : videos) {
        Json item = Json::object();
        item["id"] = video.id;
        item["startedAt"] = formatIsoTimeUtc(video.startedAt.value_or(TimePoint{}));
        // Milliseconds become whole seconds, halves rounded away from zero: 2499 gives 2 and 2500
        // gives 3. An unknown duration leaves the member out, so it cannot be mistaken for zero.
        if (video.durationMs)
            item["durationSeconds"] = static_cast<std::int64_t>(
                std::llround(static_cast<double>(*video.durationMs) / 1000.0));
        item["status"] = video.state;
        if (video.hlsUrl)
            item["hlsUrl"] = *video.hlsUrl;
        item["timelineScale"] = video.timelineScale;
        item["timelineStatus"] = video.timelineStatus;
        if (video.timelineSource)
            item["timelineSource"] = *video.timelineSource;
        if (video.timelineConfidence)
            item["timelineConfidence"] = *video.timelineConfidence;
        // The timeline arrives as text, so it is parsed and passed through fromWire and toWire to
        // be nested as JSON, not as a quoted string. If either reading step refuses it, the video
        // is stored without the member.
        if (video.previewTimeline) {
            if (auto parsed = BoundedJson::parse(*video.previewTimeline)) {
                if (const auto set = VideoPreviewTimelineSet::fromWire(*parsed))
                    item["previewTimeline"] = set->toWire();
            }
        }
        list.push_back(std::move(item));
    }
    return BoundedJson::dump(list);
}

// Writes no timeline members, so readVideos gives these videos a scale of 1.0, the status
// "confirmed" and no source, confidence or preview.
std::string InboxStoredForms::videosFromMetadata(const std::vector<SessionMetadataVideo> &videos)
{
    Json list = Json::array();
    for (const auto &video : videos) {
        Json item = Json::object();
        item["id"] = video.id;
        item["cameraName"] = video.cameraName;
        item["startedAt"] = formatIsoTimeUtc(video.startedAt);
        item["durationSeconds"] = video.duration;
        item["status"] = sessionMetadataVideoStatusWire(video.status);
        if (video.hlsUrl)
            item["hlsUrl"] = *video.hlsUrl;
        if (video.metadataUrl)
            item["metadataUrl"] = *video.metadataUrl;
        list.push_back(std::move(item));
    }
    return BoundedJson::dump(list);
}

std::string InboxStoredForms::eventsJson(const std::vector<ImportedSessionEvent> &events)
{
    Json list = Json::array();
    for (const auto &event : events) {
        Json item = Json::object();
        item["event_type"] = event.eventType;
        item["timestamp_utc"] = formatIsoTimeUtc(event.timestampUtc);
        if (event.periodRef)
            item["period_ref"] = *event.periodRef;
        if (event.partyId)
            item["party_id"] = *event.partyId;
        list.push_back(std::move(item));
    }
    return BoundedJson::dump(list);
}

Result<std::vector<ImportedSessionVideo>> InboxStoredForms::readVideos(std::string_view stored)
{
    std::vector<ImportedSessionVideo> videos;
    if (isBlank(stored))
        return videos;
    auto list = arrayOf(stored, "videos_json");
    if (!list)
        return list.failure();
    for (const auto &item : *list) {
        if (!item.is_object())
            continue;
        ImportedSessionVideo video;
        std::optional<std::string> id;
        // A member of the wrong type leaves readVideos with a failure, so one bad video fails the
        // whole column and those already collected are discarded.
        ZAVRO_TRY_FIELD(id, jsonOptionalText(item, "id", "stored "));
        video.id = id.value_or("");
        ZAVRO_TRY_FIELD(video.cameraName, jsonOptionalText(item, "cameraName", "stored "));
        std::optional<std::string> startedAt;
        ZAVRO_TRY_FIELD(startedAt, jsonOptionalText(item, "startedAt", "stored "));
        // Two fallbacks meet here: a missing start reads as the epoch text, and text that cannot
        // be parsed becomes the epoch as well, so startedAt is set either way.
        video.startedAt = timeOf(startedAt.value_or("1970-01-01T00:00:00Z")).value_or(TimePoint{});
        video.durationSeconds = jsonTruncatedInteger(item, "durationSeconds");
        std::optional<std::string> status;
        ZAVRO_TRY_FIELD(status, jsonOptionalText(item, "status", "stored "));
        video.status = importedSessionVideoStatusFromWire(status.value_or("pending"));
        ZAVRO_TRY_FIELD(video.hlsUrl, jsonOptionalText(item, "hlsUrl", "stored "));
        ZAVRO_TRY_FIELD(video.metadataUrl, jsonOptionalText(item, "metadataUrl", "stored "));
        video.timelineScale = jsonFiniteNumber(item, "timelineScale").value_or(1.0);
        std::optional<std::string> timelineStatus;
        ZAVRO_TRY_FIELD(timelineStatus, jsonOptionalText(item, "timelineStatus", "stored "));
        video.timelineStatus = timelineStatus.value_or("confirmed");
        ZAVRO_TRY_FIELD(video.timelineSource, jsonOptionalText(item, "timelineSource", "stored "));
        video.timelineConfidence = jsonFiniteNumber(item, "timelineConfidence");
        // A preview that fromWire cannot read does not fail the video; it is kept without one.
        if (const auto *preview = jsonMember(item, "previewTimeline"))
            video.previewTimeline = VideoPreviewTimelineSet::fromWire(*preview);
        videos.push_back(std::move(video));
    }
    return videos;
}

Result<std::vector<ImportedSessionEvent>> InboxStoredForms::readEvents(std::string_view stored)
{
    std::vector<ImportedSessionEvent> events;
    if (isBlank(stored))
        return events;
    auto list = arrayOf(stored, "events_json");
    if (!list)
        return list.failure();
    for (const auto &item : *list) {
        if (!item.is_object())
            continue;
        std::optional<std::string> type;
        ZAVRO_TRY_FIELD(type, jsonOptionalText(item, "event_type", "stored "));
        std::optional<std::string> at;
        ZAVRO_TRY_FIELD(at, jsonOptionalText(item, "timestamp_utc", "stored "));
        const auto time = at && !at->empty() ? timeOf(*at) : std::nullopt;
        // This check comes before the optional members are read, so an event dropped here cannot
        // fail the column through a bad period_ref or party_id. An empty event_type still counts
        // as a type.
        if (!type || !time)
            continue;
        ImportedSessionEvent event;
        event.eventType = std::move(*type);
        event.timestampUtc = *time;
        ZAVRO_TRY_FIELD(event.periodRef, jsonOptionalText(item, "period_ref", "stored "));
        ZAVRO_TRY_FIELD(event.partyId, jsonOptionalText(item, "party_id", "stored "));
        events.push_back(std::move(event));
    }
    return events;
}

// Both JSON columns are read first, so a broken one ends the conversion before a session is built.
// If both are broken, the failure of videosJson is the one reported.
Result<ImportedSession> InboxStoredForms::fromRow(const DbImportedSession &row)
{
    auto videos = readVideos(row.videosJson);
    if (!videos)
        return videos.failure();
    auto events = readEvents(row.eventsJson);
    if (!events)
        return events.failure();
    ImportedSession session;
    session.sessionId = row.sessionId;
    session.code = row.code;
    session.sourceCreator = row.sourceCreator;
    session.importedAt = toTime(row.importedAt);
    session.lastMetadataRefreshAt = toTime(row.lastMetadataRefreshAt);
    session.sessionName = row.sessionName;
    session.sessionDate = toTime(row.sessionDate);
    session.sport = row.sport;
    session.homeEntityId = row.homeEntityId;
    session.homeEntityName = row.homeEntityName;
    session.awayEntityId = row.awayEntityId;
    session.awayEntityName = row.awayEntityName;
    session.recorderId = row.recorderId;
    session.metadataUpdatedAt = toTime(row.metadataUpdatedAt);
    session.videos = std::move(videos).value();
    session.shareToken = row.shareToken;
    session.events = std::move(events).value();
    session.shareStatus = importedShareStatusFromWire(row.shareStatus);
    session.lastRevision = row.lastRevision;
    session.lastSuccessAt = toTime(row.lastSuccessAt);
    session.lastCheckedAt = toTime(row.lastCheckedAt);
    session.terminalReason = row.terminalReason;
    return session;
}

// Returns a plain scene instead of a Result, because no JSON column is parsed here.
InboxScene InboxStoredForms::sceneFromRow(const DbSavedSharedScene &row)
{
    InboxScene scene;
    scene.code = row.code;
    scene.longUrl = row.longUrl;
    scene.sessionId = row.sessionId;
    scene.videoId = row.videoId;
    scene.startSeconds = row.sceneStart;
    scene.durationSeconds = row.sceneDuration;
    scene.savedAt = toTime(row.savedAt);
    scene.lastOpenedAt = toTime(row.lastOpenedAt);
    scene.title = row.title;
    scene.creator = row.creator;
    scene.thumbnailUrl = row.thumbUrl;
    return scene;
}

} // namespace zavro
