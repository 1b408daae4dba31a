#include "data/services/remote/responses/session_share_answers.h"

#include "core/json/bounded_json.h"
#include "core/json/json_members.h"
#include "core/result/try_field.h"
#include "core/time/iso_time.h"

#include <nlohmann/json.hpp>

#include <cmath>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

std::optional<ShareTime> dateOf(const Json &object, const char *key)
{
    const auto *value = jsonMember(object, key);
    if (!value || !value->is_string())
        return std::nullopt;
    if (const auto time = parseIsoTime(value->get_ref<const std::string &>()))
        return time->time;
    return std::nullopt;
}

const Json &objectOf(const Json &object, const char *key)
{
    const auto *value = jsonMember(object, key);
    return value && value->is_object() ? *value : emptyJsonObject();
}

const Json &envelopeOf(const Json &answer)
{
    const auto *data = jsonMember(answer, "data");
    return data && data->is_object() ? *data : answer;
}

#define TRY_TEXT(target, object, key, fallback)                                                    \
    do {                                                                                           \
        auto value_ = jsonOptionalText(object, key);                                               \
        if (!value_)                                                                               \
            return value_.failure();                                                               \
        target = value_->value_or(fallback);                                                       \
    } while (false)

Result<SessionShareAudience> audienceOf(const Json &object)
{
    auto wire = jsonOptionalText(object, "audience");
    if (!wire)
        return wire.failure();
    if (!*wire)
        return SessionShareAudience::Viewer;
    if (const auto audience = sessionShareAudienceFromWire(**wire))
        return *audience;
    return Failure::decoding("unknown share audience " + **wire);
}

Result<std::vector<SharedSessionVideo>> videosOf(const Json &object, const char *key)
{
    std::vector<SharedSessionVideo> videos;
    const auto *list = jsonMember(object, key);
    if (!list || !list->is_array())
        return videos;
    for (const auto &element : *list) {
        if (!element.is_object())
            continue;
        SharedSessionVideo video;
        video.id = jsonMemberText(element, "id");
        TRY_TEXT(video.state, element, "state", std::string{"uploading"});
        video.uploadProgress = jsonFiniteNumber(element, "upload_progress");
        ZAVRO_TRY_FIELD(video.hlsUrl, jsonOptionalText(element, "hls_url"));
        video.startedAt = dateOf(element, "started_at");
        video.durationMs = jsonTruncatedInteger(element, "duration_ms");
        video.timelineScale = jsonFiniteNumber(element, "timeline_scale").value_or(1.0);
        TRY_TEXT(video.timelineStatus, element, "timeline_status", std::string{"confirmed"});
        ZAVRO_TRY_FIELD(video.timelineSource, jsonOptionalText(element, "timeline_source"));
        video.timelineConfidence = jsonFiniteNumber(element, "timeline_confidence");
        if (const auto *timeline = jsonMember(element, "preview_timeline");
            timeline && timeline->is_object())
            video.previewTimeline = BoundedJson::dump(*timeline);
        videos.push_back(std::move(video));
    }
    return videos;
}

Result<std::vector<ImportedSessionEvent>> eventsOf(const Json &object)
{
    std::vector<ImportedSessionEvent> events;
    const auto *list = jsonMember(object, "events");
    if (!list || !list->is_array())
        return events;
    for (const auto &element : *list) {
        if (!element.is_object())
            continue;
        std::optional<std::string> eventType;
        ZAVRO_TRY_FIELD(eventType, jsonOptionalText(element, "event_type"));
        const auto timestamp = dateOf(element, "timestamp_utc");
        if (!eventType || !timestamp)
            continue;
        ImportedSessionEvent event;
        event.eventType = std::move(*eventType);
        event.timestampUtc = *timestamp;
        ZAVRO_TRY_FIELD(event.periodRef, jsonOptionalText(element, "period_ref"));
        ZAVRO_TRY_FIELD(event.partyId, jsonOptionalText(element, "party_id"));
        events.push_back(std::move(event));
    }
    return events;
}

Result<std::optional<AcceptPreview>> previewOf(const Json &object)
{
    const auto *value = jsonMember(object, "accept_preview");
    if (!value || !value->is_object())
        return std::optional<AcceptPreview>{};
    const auto estimated = jsonFiniteNumber(*value, "estimated_hours");
    const auto reserved = jsonFiniteNumber(*value, "reserved_hours");
    if (!estimated || !reserved)
        return std::optional<AcceptPreview>{};
    AcceptPreview preview;
    preview.estimatedHours = *estimated;
    preview.reservedHours = *reserved;
    ZAVRO_TRY_FIELD(preview.basis, jsonOptionalText(*value, "basis"));
    ZAVRO_TRY_FIELD(preview.competitionFixtureId,
                    jsonOptionalText(*value, "competition_fixture_id"));
    return std::optional<AcceptPreview>{preview};
}

bool textEquals(const Json &object, const char *key, std::string_view expected)
{
    const auto *value = jsonMember(object, key);
    return value && value->is_string() && value->get_ref<const std::string &>() == expected;
}

} // namespace

Result<SharedSessionResolveOutcome> SessionShareAnswers::resolve(const Json &answer)
{
    const auto &envelope = envelopeOf(answer);
    if (textEquals(envelope, "status", "claimed") && !jsonMember(envelope, "session"))
        return SharedSessionResolveOutcome{SharedSessionClaimed{}};
    const auto &session = objectOf(envelope, "session");
    const auto &creator = objectOf(envelope, "creator");
    const auto &org = objectOf(envelope, "org");
    const auto &entity = objectOf(envelope, "entity");
    SharedSessionSnapshot snapshot;
    auto audience = audienceOf(envelope);
    if (!audience)
        return audience.failure();
    snapshot.audience = *audience;
    snapshot.revision = jsonTruncatedInteger(envelope, "revision").value_or(0);
    TRY_TEXT(snapshot.sessionTitle, session, "title", std::string{});
    TRY_TEXT(snapshot.sessionState, session, "state", std::string{"scheduled"});
    snapshot.startsAt = dateOf(session, "starts_at");
    ZAVRO_TRY_FIELD(snapshot.opponentName, jsonOptionalText(session, "opponent_name"));
    ZAVRO_TRY_FIELD(snapshot.sportSlug, jsonOptionalText(session, "sport_slug"));
    ZAVRO_TRY_FIELD(snapshot.thumbnailUrl, jsonOptionalText(session, "thumbnail_url"));
    ZAVRO_TRY_FIELD(snapshot.creatorName, jsonOptionalText(creator, "display_name"));
    ZAVRO_TRY_FIELD(snapshot.orgName, jsonOptionalText(org, "name"));
    ZAVRO_TRY_FIELD(snapshot.entityName, jsonOptionalText(entity, "name"));
    auto videos = videosOf(envelope, "videos");
    if (!videos)
        return videos.failure();
    snapshot.videos = std::move(videos).value();
    auto events = eventsOf(envelope);
    if (!events)
        return events.failure();
    snapshot.events = std::move(events).value();
    if (const auto *context = jsonMember(envelope, "member_context");
        context && context->is_object()) {
        ZAVRO_TRY_FIELD(snapshot.memberOrgId, jsonOptionalText(*context, "org_id"));
        ZAVRO_TRY_FIELD(snapshot.memberSessionId, jsonOptionalText(*context, "session_id"));
        ZAVRO_TRY_FIELD(snapshot.memberEntityId, jsonOptionalText(*context, "entity_id"));
    }
    auto preview = previewOf(envelope);
    if (!preview)
        return preview.failure();
    snapshot.acceptPreview = *preview;
    return SharedSessionResolveOutcome{SharedSessionResolved{std::move(snapshot)}};
}

Result<SharedShareStatus> SessionShareAnswers::status(const Json &answer)
{
    SharedShareStatus status;
    if (const auto *claimedData = jsonMember(answer, "data");
        claimedData && claimedData->is_object() && textEquals(*claimedData, "status", "claimed")) {
        status.claimed = true;
        return status;
    }
    // The cloud sends the members at the top level or inside "data"; the top level wins, so
    // revisions and final states are seen in both forms and polling ends.
    const auto *data = jsonMember(answer, "data");
    const auto &inner = data && data->is_object() ? *data : emptyJsonObject();
    const auto from = [&](const char *key) -> const Json & {
        return jsonMember(answer, key) ? answer : inner;
    };
    if (const auto *session = jsonMember(from("session"), "session");
        session && session->is_object())
        ZAVRO_TRY_FIELD(status.sessionState, jsonOptionalText(*session, "state"));
    status.revision = jsonTruncatedInteger(from("revision"), "revision");
    auto videos = videosOf(from("videos"), "videos");
    if (!videos)
        return videos.failure();
    status.videos = std::move(videos).value();
    return status;
}

Result<SessionShareCreateOutcome> SessionShareAnswers::created(const Json &answer)
{
    SessionShareCreated created;
    created.id = jsonMemberText(answer, "id");
    ZAVRO_TRY_FIELD(created.url, jsonOptionalText(answer, "url"));
    const auto *registered = jsonMember(answer, "link_registered");
    created.linkRegistered = registered && registered->is_boolean() && registered->get<bool>();
    return SessionShareCreateOutcome{std::move(created)};
}

std::optional<SessionShareCreateOutcome> SessionShareAnswers::createConflict(const Json &answer)
{
    if (textEquals(answer, "error", "short_code_collision"))
        return SessionShareCreateOutcome{SessionShareCodeCollision{jsonMemberText(answer, "id")}};
    if (textEquals(answer, "error", "token_payload_mismatch"))
        return SessionShareCreateOutcome{SessionShareTokenMismatch{}};
    return std::nullopt;
}

Result<std::vector<SessionShareInfo>> SessionShareAnswers::shares(const Json &answer)
{
    std::vector<SessionShareInfo> shares;
    const auto *list = jsonMember(answer, "data");
    if (!list || !list->is_array())
        return shares;
    for (const auto &element : *list) {
        if (!element.is_object())
            continue;
        SessionShareInfo info;
        info.id = jsonMemberText(element, "id");
        auto audience = audienceOf(element);
        if (!audience)
            return audience.failure();
        info.audience = *audience;
        TRY_TEXT(info.status, element, "status", std::string{"active"});
        info.resolveCount = jsonTruncatedInteger(element, "resolve_count").value_or(0);
        ZAVRO_TRY_FIELD(info.shortCode, jsonOptionalText(element, "short_code"));
        ZAVRO_TRY_FIELD(info.url, jsonOptionalText(element, "url"));
        ZAVRO_TRY_FIELD(info.linkRegistrationStatus,
                        jsonOptionalText(element, "link_registration_status"));
        ZAVRO_TRY_FIELD(info.suspendReason, jsonOptionalText(element, "suspend_reason"));
        info.expiresAt = dateOf(element, "expires_at");
        info.createdAt = dateOf(element, "created_at");
        if (const auto *claimed = jsonMember(element, "claimed_by");
            claimed && claimed->is_object())
            ZAVRO_TRY_FIELD(info.claimedByOrgName, jsonOptionalText(*claimed, "org_name"));
        shares.push_back(std::move(info));
    }
    return shares;
}

Result<std::vector<SessionLinkReports>> SessionShareAnswers::snapshotReports(const Json &answer)
{
    std::vector<SessionLinkReports> links;
    const auto *list = jsonMember(answer, "data");
    if (!list || !list->is_array())
        return links;
    for (const auto &element : *list) {
        if (!element.is_object())
            continue;
        SessionLinkReports link;
        link.linkId = jsonMemberText(element, "link_id");
        TRY_TEXT(link.direction, element, "direction", std::string{"outgoing"});
        TRY_TEXT(link.linkStatus, element, "link_status", std::string{"active"});
        if (const auto *reports = jsonMember(element, "reports"); reports && reports->is_array()) {
            for (const auto &entry : *reports) {
                if (!entry.is_object())
                    continue;
                SnapshotReportInfo report;
                TRY_TEXT(report.trigger, entry, "trigger", std::string{});
                TRY_TEXT(report.status, entry, "status", std::string{});
                TRY_TEXT(report.reducerCheck, entry, "reducer_check", std::string{"pending"});
                report.consideredCount =
                    jsonTruncatedInteger(entry, "considered_count").value_or(0);
                report.copiedCount = jsonTruncatedInteger(entry, "copied_count").value_or(0);
                report.skippedCount = jsonTruncatedInteger(entry, "skipped_count").value_or(0);
                report.runAt = dateOf(entry, "run_at");
                link.reports.push_back(std::move(report));
            }
        }
        links.push_back(std::move(link));
    }
    return links;
}

ShareSigningKey SessionShareAnswers::signingKey(const Json &answer, std::string orgId)
{
    const auto &envelope = envelopeOf(answer);
    return ShareSigningKey{std::move(orgId), jsonMemberText(envelope, "key_id"),
                           jsonMemberText(envelope, "key")};
}

Result<AcceptShareOutcome> SessionShareAnswers::accepted(const Json &answer)
{
    const auto &data = objectOf(answer, "data");
    AcceptShareAccepted accepted;
    accepted.linkId = jsonMemberText(data, "id");
    TRY_TEXT(accepted.status, data, "status", std::string{"active"});
    accepted.targetSessionId = jsonMemberText(data, "target_session_id");
    accepted.reservedHours = jsonFiniteNumber(data, "reserved_hours").value_or(0.0);
    return AcceptShareOutcome{std::move(accepted)};
}

AcceptShareOutcome SessionShareAnswers::acceptError(int status, const Json &answer)
{
    // A wrongly typed "error" reads as no code: an error answer always becomes an outcome.
    const auto code = jsonOptionalText(answer, "error").valueOrNull().value_or(std::nullopt);
    const auto is = [&](std::initializer_list<std::string_view> codes) {
        if (!code)
            return false;
        for (const auto candidate : codes) {
            if (*code == candidate)
                return true;
        }
        return false;
    };
    if (is({"quota_insufficient"}))
        return AcceptShareQuotaInsufficient{
            jsonFiniteNumber(answer, "required_hours").value_or(0.0),
            jsonFiniteNumber(answer, "available_hours").value_or(0.0)};
    if (is({"sport_mismatch"}))
        return AcceptShareSportMismatch{};
    if (is({"own_org"}))
        return AcceptShareOwnOrg{};
    if (is({"forbidden", "demo_org"}))
        return AcceptShareForbidden{*code};
    if (is({"share_already_claimed", "already_linked", "previously_linked", "share_claim_pending"}))
        return AcceptShareAlreadyLinked{*code};
    if (is({"entity_deleting"}))
        return AcceptShareEntityDeleting{};
    if (is({"not_found", "target_entity_not_found", "target_session_not_found",
            "source_session_not_found"}))
        return AcceptShareNotFound{*code};
    return AcceptShareUnexpected{status, code};
}

} // namespace zavro
