#include "domain/crdt/crdt_materializer.h"

#include "core/json/bounded_json.h"
#include "core/time/iso_time.h"
#include "domain/crdt/document_field_reader.h"
#include "domain/models/session/session_duration_defaults.h"

#include "crdt/json/json_read.h"

#include <nlohmann/json.hpp>

#include <QString>
#include <QUrl>
#include <QUrlQuery>

#include <algorithm>
#include <cctype>
#include <cmath>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// Unwraps a Result into `target`, or returns its failure from the enclosing function.
#define ZAVRO_READ(target, expression)                                                             \
    auto target##Read = (expression);                                                              \
    if (!target##Read)                                                                             \
        return target##Read.failure();                                                             \
    auto target = std::move(target##Read).value()

std::optional<std::string> trimmedNonBlank(const std::optional<std::string> &text)
{
    if (!text)
        return std::nullopt;
    const auto isBlank = [](unsigned char c) { return std::isspace(c) != 0; };
    const auto begin = std::find_if_not(text->begin(), text->end(), isBlank);
    const auto end = std::find_if_not(text->rbegin(), text->rend(), isBlank).base();
    if (begin >= end)
        return std::nullopt;
    return std::string(begin, end);
}

std::optional<std::string> nonEmptyText(const Json *value)
{
    if (!value || !value->is_string() || value->get_ref<const std::string &>().empty())
        return std::nullopt;
    return value->get<std::string>();
}

const Json *member(const Json &object, const char *key)
{
    if (!object.is_object())
        return nullptr;
    const auto it = object.find(key);
    return it == object.end() || it->is_null() ? nullptr : &*it;
}

std::int64_t sortIndexOf(const Json *value)
{
    if (!value)
        return 0;
    return jsonTruncatedInt(*value).value_or(0);
}

// Absent is true; a boolean is itself; a number is true unless zero; "false" and "0" (any case)
// are false and every other text true; any other kind is true.
bool additiveBool(const Json *value)
{
    if (!value)
        return true;
    if (value->is_boolean())
        return value->get<bool>();
    if (value->is_number())
        return value->get<double>() != 0.0;
    if (value->is_string()) {
        std::string text = value->get<std::string>();
        std::transform(text.begin(), text.end(), text.begin(),
                       [](unsigned char c) { return std::tolower(c); });
        return !(text == "false" || text == "0");
    }
    return true;
}

std::optional<ThumbnailStage> stageOfValue(const Json *value)
{
    if (!value || !value->is_string())
        return std::nullopt;
    return thumbnailStageFromWire(value->get<std::string>());
}

std::optional<ThumbnailStage> stageOfUrl(const std::string &url)
{
    const QUrl parsed(QString::fromStdString(url));
    const QUrlQuery query(parsed);
    if (!query.hasQueryItem(QStringLiteral("v")))
        return std::nullopt;
    return thumbnailStageFromWire(
        query.queryItemValue(QStringLiteral("v"), QUrl::FullyDecoded).toStdString());
}

// The figures of a layout register: a list of maps; other values and elements give nothing.
Result<std::vector<TacticsFigure>> layoutFigures(const Json *layout)
{
    if (!layout)
        return std::vector<TacticsFigure>{};
    return TacticsBoard::figuresFromLayout(*layout);
}

// Filter criteria of a dynamic collection: text that is no JSON or a malformed date gives none;
// a value of the wrong kind fails the collection.
Result<std::optional<FilterCriteria>> parseFilterCriteria(const std::string &text,
                                                          const std::string &where)
{
    auto read = BoundedJson::parse(text);
    if (!read)
        return std::optional<FilterCriteria>{};
    const Json decoded = std::move(read).value();
    const auto typeError = [&](const std::string &what) {
        return Failure::decoding("Type error: filterCriteria of " + where + " " + what);
    };
    if (!decoded.is_object())
        return typeError("is not an object");
    FilterCriteria criteria;
    for (const auto &[key, target] :
         {std::pair{"tags", &criteria.tags}, std::pair{"rosterSlotIds", &criteria.rosterSlotIds},
          std::pair{"sessionIds", &criteria.sessionIds}}) {
        const auto *list = member(decoded, key);
        if (!list)
            continue;
        if (!list->is_array())
            return typeError(std::string{key} + " is not a list");
        std::vector<std::string> texts;
        for (const auto &element : *list) {
            if (element.is_string())
                texts.push_back(element.get<std::string>());
        }
        *target = std::move(texts);
    }
    if (const auto *entity = member(decoded, "entityId")) {
        if (!entity->is_string())
            return typeError("entityId is not a text");
        criteria.entityId = entity->get<std::string>();
    }
    for (const auto &[key, target] :
         {std::pair{"dateFrom", &criteria.dateFrom}, std::pair{"dateTo", &criteria.dateTo}}) {
        const auto *date = member(decoded, key);
        if (!date)
            continue;
        if (!date->is_string())
            return typeError(std::string{key} + " is not a text");
        const auto parsed = parseIsoTime(date->get_ref<const std::string &>());
        if (!parsed)
            return std::optional<FilterCriteria>{};
        *target = parsed->time;
    }
    return std::optional<FilterCriteria>{std::move(criteria)};
}

} // namespace

CrdtMaterializer::CrdtMaterializer() : m_log("CrdtMaterializer") {}

template <typename T, typename Read>
std::vector<T> CrdtMaterializer::readEach(const std::vector<CrdtDocument> &documents,
                                          const char *type, Read &&read) const
{
    std::vector<T> models;
    for (const auto &document : documents) {
        if (type && document.type != type)
            continue;
        auto model = read(document);
        if (!model) {
            m_log.warning("Skipping " + document.type + " " + document.id + ": " +
                          model.failure().toString());
            continue;
        }
        if constexpr (std::is_same_v<std::decay_t<decltype(*model)>, std::optional<T>>) {
            if (*model)
                models.push_back(std::move(**model));
        } else {
            models.push_back(std::move(model).value());
        }
    }
    return models;
}

// ---- sessions and videos

Result<SessionV2> CrdtMaterializer::sessionFields(const CrdtDocument &document) const
{
    const DocumentFieldReader fields(document);
    SessionV2 session;
    session.id = document.id;
    ZAVRO_READ(title, fields.strictText("title"));
    session.title = title.value_or("");
    ZAVRO_READ(type, sessionTypeOf(document));
    session.sessionType = type;
    ZAVRO_READ(home, fields.strictText("homeEntityId"));
    session.homeEntityId = std::move(home);
    ZAVRO_READ(away, fields.strictText("awayEntityId"));
    session.awayEntityId = std::move(away);
    ZAVRO_READ(opponent, fields.strictText("opponentName"));
    session.opponentName = std::move(opponent);
    ZAVRO_READ(analyzed, fields.strictText("analyzedTeamName"));
    session.analyzedTeamName = std::move(analyzed);
    session.scheduledStart =
        sessionScheduledStart(document).value_or(documentCreationTime(document));
    if (const auto minutes = fields.lenientInt("expectedDurationMinutes"))
        session.expectedDurationMinutes = *minutes;
    else
        session.expectedDurationMinutes = SessionDurationDefaults::expectedDurationMinutes(
            fields.lenientText("sportSlug"), fields.lenientText("sportModeSlug"));
    session.isArchived = documentFlag(document, "isArchived");
    session.isDeleted = documentFlag(document, "deleted");
    session.playerAccess = documentFlag(document, "playerAccess");
    ZAVRO_READ(fixture, fields.strictText("competitionFixtureId"));
    session.competitionFixtureId = std::move(fixture);

    SessionVenue venue{fields.lenientText("venueName"), fields.lenientText("venueAddress"),
                       fields.lenientText("venueCity")};
    if (venue.displayLabel() || venue.address)
        session.venue = std::move(venue);
    if (const auto *pitch = fields.value("pitch");
        pitch && pitch->is_object() && nonEmptyText(member(*pitch, "id")))
        session.pitch = SessionPitch{DocumentFieldReader(*pitch, "pitch").lenientText("name")};

    ZAVRO_READ(videos, sessionVideos(document));
    session.videos = std::move(videos);
    return session;
}

Result<std::vector<VideoV2>> CrdtMaterializer::sessionVideos(const CrdtDocument &document) const
{
    std::vector<VideoV2> videos;
    for (const auto &entry : sessionVideoEntries(document)) {
        ZAVRO_READ(video, materializeVideo(entry.get()));
        if (video.storageState == VideoStorageState::Purged ||
            !isTimelineUsable(video.timelineStatus))
            continue;
        videos.push_back(std::move(video));
    }
    return videos;
}

Result<SessionV2> CrdtMaterializer::materializeSession(const CrdtDocument &document) const
{
    ZAVRO_READ(session, sessionFields(document));
    if (const auto *scenes = document.maps.find("scenes")) {
        for (const auto &[key, child] : scenes->active()) {
            auto scene = materializeScene(*child);
            if (!scene) {
                m_log.warning("Skipping scene " + child->id + " of session " + document.id + ": " +
                              scene.failure().toString());
                continue;
            }
            if (!scene->deleted)
                session.scenes.push_back(std::move(scene).value());
        }
    }
    return session;
}

Result<SessionV2>
CrdtMaterializer::materializeSessionWithChildren(const CrdtDocument &document,
                                                 const std::vector<CrdtDocument> &children) const
{
    ZAVRO_READ(session, sessionFields(document));
    for (const auto &child : children) {
        if (child.type == "scene") {
            auto scene = materializeScene(child);
            if (!scene) {
                m_log.warning("Skipping scene " + child.id + " of session " + document.id + ": " +
                              scene.failure().toString());
                continue;
            }
            if (!scene->deleted)
                session.scenes.push_back(std::move(scene).value());
        } else if (child.type == "session_action") {
            auto action = materializeSessionAction(child);
            if (!action) {
                m_log.warning("Skipping session action " + child.id + " of session " + document.id +
                              ": " + action.failure().toString());
                continue;
            }
            session.sessionActions.push_back(std::move(action).value());
        }
    }
    return session;
}

Result<VideoV2> CrdtMaterializer::materializeVideo(const Json &entry) const
{
    const DocumentFieldReader fields(entry, "video entry");
    VideoV2 video;
    ZAVRO_READ(id, fields.strictText("id"));
    video.id = id.value_or("");
    ZAVRO_READ(cameraId, fields.strictText("cameraId"));
    video.cameraId = cameraId.value_or("");
    ZAVRO_READ(cameraName, fields.strictText("cameraName"));
    video.cameraName = std::move(cameraName);
    if (const auto started = fields.lenientText("startedAt")) {
        if (const auto parsed = parseIsoTime(*started))
            video.startedAt = parsed->time;
    }
    if (const auto millis = fields.lenientInt("durationMs"); millis && *millis >= 0)
        video.duration = std::chrono::milliseconds{*millis};
    ZAVRO_READ(storage, fields.strictText("storageState"));
    video.storageState = videoStorageStateFromWire(storage);
    ZAVRO_READ(localUrl, fields.strictText("localUrl"));
    video.localUrl = std::move(localUrl);

    const auto namedStage = stageOfValue(fields.value("thumbnailStage"));
    video.thumbnailStage = namedStage;
    if (!video.thumbnailStage) {
        if (const auto url = fields.lenientText("thumbnailUrl"); url && !url->empty())
            video.thumbnailStage = stageOfUrl(*url);
    }
    if (!video.thumbnailStage && (video.storageState == VideoStorageState::Local ||
                                  video.storageState == VideoStorageState::Cloud ||
                                  video.storageState == VideoStorageState::Both))
        video.thumbnailStage = ThumbnailStage::Official;
    if (video.storageState == VideoStorageState::Local ||
        video.storageState == VideoStorageState::Recording || namedStage) {
        ZAVRO_READ(thumbnailUrl, fields.strictText("thumbnailUrl"));
        video.thumbnailUrl = std::move(thumbnailUrl);
    }

    ZAVRO_READ(continuation, fields.strictText("continuationOf"));
    video.continuationOf = std::move(continuation);
    if (const auto gap = fields.lenientInt("gapMs"); gap && *gap > 0)
        video.gap = std::chrono::milliseconds{*gap};
    ZAVRO_READ(gapReason, fields.strictText("gapReason"));
    video.gapReason = std::move(gapReason);
    ZAVRO_READ(rotation, fields.strictNumber("rotation"));
    video.rotation = rotation.value_or(0.0);
    for (const auto &[key, target] :
         {std::pair{"width", &video.width}, std::pair{"height", &video.height}}) {
        ZAVRO_READ(size, fields.strictNumber(key));
        // A frame size that does not fit 32 bits (or is negative) is no size.
        if (size && std::isfinite(*size) && *size >= 0 && *size < 2147483648.0)
            *target = static_cast<std::int64_t>(*size);
    }
    ZAVRO_READ(recorder, fields.strictText("recorderNodeId"));
    video.recorderNodeId = std::move(recorder);
    ZAVRO_READ(scale, fields.strictNumber("timelineScale"));
    if (scale) {
        // A peer can send a scale of 0 or below; dividing by it would give infinite positions, so
        // it counts as absent.
        if (std::isfinite(*scale) && *scale > 0.0)
            video.timelineScale = *scale;
        else
            m_log.warning("Ignoring timelineScale " + std::to_string(*scale) + " of video " +
                          video.id);
    }
    ZAVRO_READ(status, fields.strictText("timelineStatus"));
    video.timelineStatus = videoTimelineStatusFromWire(status);
    ZAVRO_READ(source, fields.strictText("timelineSource"));
    video.timelineSource = videoTimelineSourceFromWire(source);
    ZAVRO_READ(confidence, fields.strictNumber("timelineConfidence"));
    video.timelineConfidence = confidence;
    if (const auto *preview = fields.value("previewTimeline"))
        video.previewTimeline = VideoPreviewTimelineSet::fromWire(*preview);
    return video;
}

Result<std::optional<VideoV2>> CrdtMaterializer::firstVideoOf(const CrdtDocument &document) const
{
    for (const auto &entry : sessionVideoEntries(document)) {
        const auto *storage = member(entry.get(), "storageState");
        if (storage && storage->is_string() && storage->get_ref<const std::string &>() == "purged")
            continue;
        ZAVRO_READ(video, materializeVideo(entry.get()));
        if (!video.id.empty() && isTimelineUsable(video.timelineStatus))
            return std::optional<VideoV2>{std::move(video)};
    }
    return std::optional<VideoV2>{};
}

std::vector<JsonValue> CrdtMaterializer::sessionVideoEntries(const CrdtDocument &document) const
{
    std::vector<JsonValue> entries;
    if (const auto *videos = document.addSets.find("videos")) {
        for (const auto &[id, entry] : videos->entries()) {
            if (entry.element.get().is_object())
                entries.push_back(entry.element);
        }
    }
    return entries;
}

std::set<std::string> CrdtMaterializer::purgedVideoIdsOf(const CrdtDocument &document) const
{
    std::set<std::string> ids;
    for (const auto &entry : sessionVideoEntries(document)) {
        const auto *storage = member(entry.get(), "storageState");
        if (!storage || !storage->is_string() ||
            storage->get_ref<const std::string &>() != "purged")
            continue;
        if (auto id = nonEmptyText(member(entry.get(), "id")))
            ids.insert(std::move(*id));
    }
    return ids;
}

std::set<std::string>
CrdtMaterializer::deletedSessionIds(const std::vector<CrdtDocument> &documents) const
{
    std::set<std::string> ids;
    for (const auto &document : documents) {
        if (document.type == "session" && documentFlag(document, "deleted"))
            ids.insert(document.id);
    }
    return ids;
}

Result<std::optional<std::string>> CrdtMaterializer::titleOf(const CrdtDocument &document) const
{
    return DocumentFieldReader(document).strictText("title");
}

Result<SessionType> CrdtMaterializer::sessionTypeOf(const CrdtDocument &document) const
{
    ZAVRO_READ(type, DocumentFieldReader(document).strictText("sessionType"));
    return sessionTypeFromWire(type);
}

Result<std::optional<std::string>>
CrdtMaterializer::sessionHomeEntityId(const CrdtDocument &document) const
{
    return DocumentFieldReader(document).strictText("homeEntityId");
}

Result<std::optional<std::string>>
CrdtMaterializer::sessionAwayEntityId(const CrdtDocument &document) const
{
    return DocumentFieldReader(document).strictText("awayEntityId");
}

std::optional<std::string>
CrdtMaterializer::sessionOpponentNameOf(const CrdtDocument &document) const
{
    return trimmedNonBlank(DocumentFieldReader(document).lenientText("opponentName"));
}

std::optional<std::string>
CrdtMaterializer::sessionAnalyzedTeamNameOf(const CrdtDocument &document) const
{
    return trimmedNonBlank(DocumentFieldReader(document).lenientText("analyzedTeamName"));
}

std::optional<std::string>
CrdtMaterializer::sessionSportModeIdOf(const CrdtDocument &document) const
{
    auto id = DocumentFieldReader(document).lenientText("sportModeId");
    if (id && id->empty())
        return std::nullopt;
    return id;
}

bool CrdtMaterializer::sessionHasExpectedDuration(const CrdtDocument &document) const
{
    return DocumentFieldReader(document).lenientInt("expectedDurationMinutes").has_value();
}

bool CrdtMaterializer::playerAccessOf(const CrdtDocument &document) const
{
    return documentFlag(document, "playerAccess", false);
}

bool CrdtMaterializer::playerAudioEnabledOf(const CrdtDocument &document) const
{
    return documentFlag(document, "playerAudioEnabled", true);
}

bool CrdtMaterializer::uploadExcludedOf(const CrdtDocument &document) const
{
    return documentFlag(document, "uploadExcluded", false);
}

std::optional<std::chrono::system_clock::time_point>
CrdtMaterializer::sessionScheduledStart(const CrdtDocument &document) const
{
    const auto text = DocumentFieldReader(document).lenientText("scheduledStart");
    if (!text)
        return std::nullopt;
    const auto parsed = parseIsoTime(*text);
    if (!parsed)
        return std::nullopt;
    // A zone-less legacy text is the local wall clock; either way the instant is the same.
    return parsed->time;
}

bool CrdtMaterializer::sessionScheduledStartNeedsUtcMigration(const CrdtDocument &document) const
{
    const auto *start = document.fields.find("scheduledStart");
    if (!start || !start->value.get().is_string())
        return false;
    const auto parsed = parseIsoTime(start->value.get().get_ref<const std::string &>());
    if (!parsed || parsed->hasZone)
        return false;
    const auto *format = document.fields.find("scheduledStartFormat");
    const bool markedUtc = format && format->value.get().is_string() &&
                           format->value.get().get_ref<const std::string &>() == "utc" &&
                           format->hlc.compareTo(start->hlc) >= 0;
    return !markedUtc;
}

std::optional<std::string>
CrdtMaterializer::sessionScheduledStartUtcMigration(const CrdtDocument &document) const
{
    if (!sessionScheduledStartNeedsUtcMigration(document))
        return std::nullopt;
    const auto start = sessionScheduledStart(document);
    if (!start)
        return std::nullopt;
    return formatIsoTimeUtc(*start);
}

// ---- scenes, session actions, container scenes

Result<std::chrono::system_clock::time_point>
CrdtMaterializer::sceneTime(const CrdtDocument &document) const
{
    ZAVRO_READ(text, DocumentFieldReader(document).strictText("timestamp"));
    if (!text)
        return documentCreationTime(document);
    const auto parsed = parseIsoTime(*text);
    if (!parsed)
        return Failure::decoding("Format error: timestamp of " + document.type + " " + document.id +
                                 " is not an ISO-8601 time: " + *text);
    return parsed->time;
}

Result<SceneV2> CrdtMaterializer::materializeScene(const CrdtDocument &document) const
{
    const DocumentFieldReader fields(document);
    SceneV2 scene;
    scene.id = document.id;
    scene.entityId = document.meta.entityId.value_or("");
    scene.ownerId = document.meta.ownerId;
    ZAVRO_READ(visibility, fields.strictText("visibility"));
    scene.visibility = sceneVisibilityFromDocument(visibility);
    ZAVRO_READ(title, fields.strictText("title"));
    scene.title = std::move(title);
    ZAVRO_READ(time, sceneTime(document));
    scene.timestamp = time;
    ZAVRO_READ(duration, fields.strictInt("durationMs"));
    if (duration)
        scene.duration = std::chrono::milliseconds{*duration};
    scene.tagIds = documentSetElements(document, "tags");
    scene.rosterSlotIds = documentSetElements(document, "roster_slot_ids");
    scene.favorite = documentFlag(document, "favorite");
    scene.deleted = documentFlag(document, "deleted");
    return scene;
}

Result<SessionAction> CrdtMaterializer::materializeSessionAction(const CrdtDocument &document) const
{
    const DocumentFieldReader fields(document);
    SessionAction action;
    action.uuid = document.id;
    ZAVRO_READ(time, sceneTime(document));
    action.startTime = time;
    ZAVRO_READ(eventType, fields.strictText("eventType"));
    action.eventType = eventType.value_or("");
    ZAVRO_READ(periodRef, fields.strictText("periodRef"));
    action.periodRef = std::move(periodRef);
    ZAVRO_READ(entityId, fields.strictText("entityId"));
    action.entityId = std::move(entityId);
    if (const auto *metadata = fields.value("metadata"); metadata && metadata->is_object()) {
        for (const auto &[key, value] : metadata->items())
            action.metadata.emplace(key, JsonValue{value});
    }
    ZAVRO_READ(schemaVersion, fields.strictInt("schemaVersion"));
    action.schemaVersion = schemaVersion.value_or(1);
    ZAVRO_READ(managedBy, fields.strictText("managedBy"));
    action.managedBy = std::move(managedBy);
    ZAVRO_READ(managedSourceId, fields.strictText("managedSourceId"));
    action.managedSourceId = std::move(managedSourceId);
    ZAVRO_READ(managedSourceHlc, fields.strictText("managedSourceHlc"));
    action.managedSourceHlc = std::move(managedSourceHlc);
    return action;
}

Result<ContainerScene>
CrdtMaterializer::materializeContainerScene(const CrdtDocument &document,
                                            const std::string &sessionId,
                                            const std::optional<VideoV2> &video) const
{
    const DocumentFieldReader fields(document);
    ContainerScene scene;
    scene.id = document.id;
    ZAVRO_READ(title, fields.strictText("title"));
    scene.title = title.value_or("");
    scene.videoSource = InSessionVideoSource{sessionId, video ? video->id : std::string{}};
    ZAVRO_READ(time, sceneTime(document));
    if (video) {
        const auto position = video->timelineMapping().positionForSessionTime(time);
        scene.startSeconds =
            static_cast<double>(
                std::chrono::duration_cast<std::chrono::milliseconds>(position).count()) /
            1000.0;
    }
    ZAVRO_READ(duration, fields.strictInt("durationMs"));
    scene.durationSeconds = duration ? static_cast<double>(*duration) / 1000.0 : 0.0;
    scene.createdAt = documentCreationTime(document);
    scene.updatedAt = documentUpdateTime(document);
    for (auto &tag : documentSetElements(document, "tags"))
        scene.tags.insert(std::move(tag));
    for (auto &slot : documentSetElements(document, "roster_slot_ids"))
        scene.rosterSlotIds.insert(std::move(slot));
    ZAVRO_READ(visibility, fields.strictText("visibility"));
    scene.visibility = sceneVisibilityFromDocument(visibility);
    scene.isDeleted = documentFlag(document, "deleted");
    ZAVRO_READ(notes, fields.strictText("notes"));
    scene.notes = std::move(notes);
    ZAVRO_READ(rating, fields.strictInt("rating"));
    scene.rating = rating;
    return scene;
}

std::vector<ContainerScene>
CrdtMaterializer::materializeContainerSceneList(const std::vector<CrdtDocument> &documents,
                                                const std::string &sessionId,
                                                const std::optional<VideoV2> &video) const
{
    return readEach<ContainerScene>(documents, "scene", [&](const CrdtDocument &document) {
        return materializeContainerScene(document, sessionId, video);
    });
}

std::vector<std::string> CrdtMaterializer::sceneTagIdsOf(const CrdtDocument &document) const
{
    return documentSetElements(document, "tags");
}

std::vector<std::string> CrdtMaterializer::rosterSlotIdsOf(const CrdtDocument &document) const
{
    return documentSetElements(document, "roster_slot_ids");
}

SimpleOrSet CrdtMaterializer::sceneTagsSimpleSetOrInit(const CrdtDocument &document) const
{
    const auto *tags = document.sets.find("tags");
    return tags ? *tags : SimpleOrSet{};
}

bool CrdtMaterializer::isDeleted(const CrdtDocument &document) const
{
    return documentFlag(document, "deleted");
}

// ---- tag vocabulary, collections, tactics boards, entities

Result<std::optional<SceneTagDefinition>>
CrdtMaterializer::materializeSceneTagDefinition(const CrdtDocument &document) const
{
    const DocumentFieldReader fields(document);
    ZAVRO_READ(label, fields.strictText("label"));
    if (!label)
        return std::optional<SceneTagDefinition>{};
    SceneTagDefinition definition;
    definition.id = document.id;
    definition.label = std::move(*label);
    ZAVRO_READ(categoryId, fields.strictText("categoryId"));
    definition.categoryId = std::move(categoryId);
    ZAVRO_READ(condition, fields.strictText("conditionType"));
    definition.conditionType = filterConditionTypeFromDocument(condition);
    ZAVRO_READ(scope, fields.strictText("scope"));
    definition.scope = tagDefinitionScopeFromDocument(scope);
    definition.entityId = document.meta.entityId;
    definition.ownerId = document.meta.ownerId;
    ZAVRO_READ(sortOrder, fields.strictInt("sortOrder"));
    definition.sortOrder = sortOrder.value_or(0);
    definition.deleted = documentFlag(document, "deleted");
    definition.countsForStats = additiveBool(fields.value("countsForStats"));
    definition.showsInSceneList = additiveBool(fields.value("showsInSceneList"));
    return std::optional<SceneTagDefinition>{std::move(definition)};
}

Result<std::optional<SceneTagCategory>>
CrdtMaterializer::materializeTagCategory(const CrdtDocument &document) const
{
    const DocumentFieldReader fields(document);
    ZAVRO_READ(label, fields.strictText("label"));
    if (!label)
        return std::optional<SceneTagCategory>{};
    SceneTagCategory category;
    category.id = document.id;
    category.label = std::move(*label);
    ZAVRO_READ(color, fields.strictText("colorHex"));
    category.color = color.value_or(SceneTagCategory::defaultColor);
    ZAVRO_READ(scope, fields.strictText("scope"));
    category.scope = tagDefinitionScopeFromDocument(scope);
    category.entityId = document.meta.entityId;
    category.ownerId = document.meta.ownerId;
    ZAVRO_READ(sortOrder, fields.strictInt("sortOrder"));
    category.sortOrder = sortOrder.value_or(0);
    category.deleted = documentFlag(document, "deleted");
    return std::optional<SceneTagCategory>{std::move(category)};
}

Result<std::optional<Collection>>
CrdtMaterializer::materializeCollection(const CrdtDocument &document) const
{
    const DocumentFieldReader fields(document);
    ZAVRO_READ(title, fields.strictText("title"));
    if (!title)
        return std::optional<Collection>{};
    Collection collection;
    collection.id = document.id;
    collection.entityId = document.meta.entityId.value_or("");
    collection.title = std::move(*title);
    ZAVRO_READ(type, fields.strictText("type"));
    collection.type = type == "dynamic" ? CollectionType::Dynamic : CollectionType::Static;
    if (document.sets.contains("sceneIds"))
        collection.sceneIds = documentSetElements(document, "sceneIds");
    ZAVRO_READ(visibility, fields.strictText("visibility"));
    collection.visibility =
        visibility == "players" ? CollectionVisibility::Players : CollectionVisibility::TrainerOnly;
    ZAVRO_READ(criteriaText, fields.strictText("filterCriteria"));
    if (criteriaText) {
        ZAVRO_READ(criteria, parseFilterCriteria(*criteriaText, "collection " + document.id));
        collection.filterCriteria = std::move(criteria);
    }
    collection.deleted = documentFlag(document, "deleted");
    ZAVRO_READ(ownerId, fields.strictText("ownerId"));
    collection.ownerId = std::move(ownerId);
    return std::optional<Collection>{std::move(collection)};
}

Result<std::optional<TacticsBoard>>
CrdtMaterializer::materializeTacticsBoard(const CrdtDocument &document) const
{
    if (!document.meta.parentDocumentId || document.meta.parentDocumentId->empty())
        return std::optional<TacticsBoard>{};
    const DocumentFieldReader fields(document);
    TacticsBoard board;
    board.id = document.id;
    board.sessionId = *document.meta.parentDocumentId;
    ZAVRO_READ(title, fields.strictText("title"));
    board.title = title.value_or("");
    ZAVRO_READ(figures, layoutFigures(fields.value("layout")));
    board.figures = std::move(figures);
    board.backgroundRef = nonEmptyText(fields.value("backgroundRef"));
    board.sceneId = nonEmptyText(fields.value("sceneId"));
    board.sortIndex = sortIndexOf(fields.value("sortIndex"));
    board.isDeleted = documentFlag(document, "deleted");
    return std::optional<TacticsBoard>{std::move(board)};
}

std::vector<SceneTagDefinition> CrdtMaterializer::materializeSceneTagDefinitionList(
    const std::vector<CrdtDocument> &documents) const
{
    return readEach<SceneTagDefinition>(documents, "scene_tag_definition", [&](const auto &d) {
        return materializeSceneTagDefinition(d);
    });
}

std::vector<SceneTagCategory>
CrdtMaterializer::materializeTagCategoryList(const std::vector<CrdtDocument> &documents) const
{
    return readEach<SceneTagCategory>(documents, "tag_category",
                                      [&](const auto &d) { return materializeTagCategory(d); });
}

std::vector<Collection>
CrdtMaterializer::materializeCollectionList(const std::vector<CrdtDocument> &documents) const
{
    return readEach<Collection>(documents, "collection",
                                [&](const auto &d) { return materializeCollection(d); });
}

std::vector<TacticsBoard>
CrdtMaterializer::materializeTacticsBoardList(const std::vector<CrdtDocument> &documents) const
{
    return readEach<TacticsBoard>(documents, "tactics_board",
                                  [&](const auto &d) { return materializeTacticsBoard(d); });
}

std::vector<SessionV2>
CrdtMaterializer::materializeSessionList(const std::vector<CrdtDocument> &documents) const
{
    return readEach<SessionV2>(documents, "session",
                               [&](const auto &d) { return materializeSession(d); });
}

Result<std::string> CrdtMaterializer::collectionTypeStringOf(const CrdtDocument &document) const
{
    const DocumentFieldReader fields(document);
    ZAVRO_READ(type, fields.strictText("type"));
    if (type)
        return *type;
    ZAVRO_READ(legacy, fields.strictText("collectionType"));
    return legacy.value_or("static");
}

std::vector<std::string>
CrdtMaterializer::collectionStaticSceneIds(const CrdtDocument &document) const
{
    return documentSetElements(document, "sceneIds");
}

Result<std::optional<std::string>>
CrdtMaterializer::collectionFilterCriteriaJson(const CrdtDocument &document) const
{
    return DocumentFieldReader(document).strictText("filterCriteria");
}

Result<std::optional<std::string>> CrdtMaterializer::nameOf(const CrdtDocument &document) const
{
    return DocumentFieldReader(document).strictText("name");
}

Result<std::optional<std::string>> CrdtMaterializer::shortNameOf(const CrdtDocument &document) const
{
    return DocumentFieldReader(document).strictText("short_name");
}

std::optional<std::string> CrdtMaterializer::entitySportSlugOf(const CrdtDocument &document) const
{
    const DocumentFieldReader fields(document);
    const auto *slug = fields.value("sportSlug");
    if (!slug)
        slug = fields.value("sport_slug");
    return nonEmptyText(slug);
}

std::vector<SportTemplateOption>
CrdtMaterializer::entityEnabledSportModesOf(const CrdtDocument &document) const
{
    std::vector<SportTemplateOption> options;
    const auto *list = DocumentFieldReader(document).value("enabledSportModes");
    if (!list || !list->is_array())
        return options;
    for (const auto &element : *list) {
        auto id = nonEmptyText(member(element, "id"));
        if (!id)
            continue;
        SportTemplateOption option;
        option.id = std::move(*id);
        if (const auto *slug = member(element, "slug"); slug && slug->is_string())
            option.slug = slug->get<std::string>();
        if (const auto *names = member(element, "name"); names && names->is_object()) {
            for (const auto &[language, name] : names->items()) {
                if (name.is_string())
                    option.names.emplace(language, name.get<std::string>());
            }
        }
        const auto *isDefault = member(element, "isDefault");
        option.isDefault = isDefault && isDefault->is_boolean() && isDefault->get<bool>();
        options.push_back(std::move(option));
    }
    return options;
}

Result<std::vector<TacticsBoardDefault>>
CrdtMaterializer::entityTacticsDefaultsOf(const CrdtDocument &document) const
{
    std::vector<TacticsBoardDefault> defaults;
    const auto *list = DocumentFieldReader(document).value("tacticsBoardDefaults");
    if (!list || !list->is_array())
        return defaults;
    for (const auto &element : *list) {
        auto slug = nonEmptyText(member(element, "slug"));
        if (!slug)
            continue;
        TacticsBoardDefault board;
        board.slug = std::move(*slug);
        if (const auto *title = member(element, "title"); title && title->is_string())
            board.title = title->get<std::string>();
        ZAVRO_READ(figures, layoutFigures(member(element, "layout")));
        board.figures = std::move(figures);
        board.backgroundRef = nonEmptyText(member(element, "backgroundRef"));
        board.sortIndex = sortIndexOf(member(element, "sortIndex"));
        defaults.push_back(std::move(board));
    }
    std::stable_sort(defaults.begin(), defaults.end(),
                     [](const auto &a, const auto &b) { return a.sortIndex < b.sortIndex; });
    return defaults;
}

std::vector<TacticsBackground>
CrdtMaterializer::entityTacticsBackgroundsOf(const CrdtDocument &document) const
{
    std::vector<TacticsBackground> backgrounds;
    const auto *list = DocumentFieldReader(document).value("tacticsBackgrounds");
    if (!list || !list->is_array())
        return backgrounds;
    for (const auto &element : *list) {
        auto id = nonEmptyText(member(element, "id"));
        if (!id)
            continue;
        TacticsBackground background;
        background.id = std::move(*id);
        if (const auto *name = member(element, "name"); name && name->is_string())
            background.name = name->get<std::string>();
        background.sortIndex = sortIndexOf(member(element, "sortIndex"));
        backgrounds.push_back(std::move(background));
    }
    std::stable_sort(backgrounds.begin(), backgrounds.end(),
                     [](const auto &a, const auto &b) { return a.sortIndex < b.sortIndex; });
    return backgrounds;
}

#undef ZAVRO_READ

} // namespace zavro
