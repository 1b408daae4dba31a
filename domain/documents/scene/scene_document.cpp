/*
 * Maps scene documents to three read shapes of differing strictness and detail, and builds new or
 * changed scene documents. The reads share the same register keys and the same sets for tags and
 * roster slots, and a failed strict read ends the whole read. The setters and the tag change build
 * a new document and leave the one they are called on alone. New documents and tag changes draw
 * their stamps from a clock, while the simple setters take a stamp from the caller.
 */
#include "domain/documents/scene/scene_document.h"

#include "core/time/iso_time.h"
#include "domain/crdt/document_field_reader.h"
#include "domain/documents/document_values.h"

#include "crdt/clock/hlc_clock.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

} // namespace

// A missing timestamp and a broken one are kept apart: the first falls back to the creation time,
// while the second becomes a failure that names the document, so it does not show up as a
// plausible but wrong time.
Result<std::chrono::system_clock::time_point> SceneDocument::readTime(const CrdtDocument &document)
{
    ZAVRO_READ(text, DocumentFieldReader(document).strictText(SceneKeys::timestamp));
    if (!text)
        return documentCreationTime(document);
    const auto parsed = parseIsoTime(*text);
    if (!parsed)
        return Failure::decoding("Format error: timestamp of " + document.type + " " + document.id +
                                 " is not an ISO-8601 time: " + *text);
    return parsed->time;
}

Result<SceneV2> SceneDocument::read(const CrdtDocument &document)
{
    const DocumentFieldReader fields(document);
    SceneV2 scene;
    scene.id = document.id;
    scene.entityId = document.meta.entityId.value_or("");
    scene.ownerId = document.meta.ownerId;
    ZAVRO_READ(visibility, fields.strictText(SceneKeys::visibility));
    scene.visibility = sceneVisibilityFromDocument(visibility);
    ZAVRO_READ(title, fields.strictText(SceneKeys::title));
    scene.title = std::move(title);
    ZAVRO_READ(time, readTime(document));
    scene.timestamp = time;
    // A missing duration leaves the model's default in place; a stored value is taken as
    // milliseconds without a range check.
    ZAVRO_READ(duration, fields.strictInt(SceneKeys::durationMs));
    if (duration)
        scene.duration = std::chrono::milliseconds{*duration};
    scene.tagIds = documentSetElements(document, SceneKeys::tags);
    scene.rosterSlotIds = documentSetElements(document, SceneKeys::rosterSlotIds);
    scene.favorite = documentFlag(document, SceneKeys::favorite);
    scene.deleted = isDocumentDeleted(document);
    return scene;
}

Result<ContainerScene> SceneDocument::readContainerScene(const CrdtDocument &document,
                                                         const std::string &sessionId,
                                                         const std::optional<VideoV2> &video)
{
    const DocumentFieldReader fields(document);
    ContainerScene scene;
    scene.id = document.id;
    ZAVRO_READ(title, fields.strictText(SceneKeys::title));
    scene.title = title.value_or("");
    // Without a video the source still names the session, with an empty video id.
    scene.videoSource = InSessionVideoSource{sessionId, video ? video->id : std::string{}};
    // Read before the video is looked at, so a timestamp that does not parse fails the scene even
    // when there is no video to place it on.
    ZAVRO_READ(time, readTime(document));
    if (video) {
        // The stored time is a moment in the session, while the start is a position in the video,
        // so the video's own mapping converts between them. A position of 12345 ms becomes 12.345
        // s; the cast to double comes before the division, which would otherwise cut it to 12.
        const auto position = video->timelineMapping().positionForSessionTime(time);
        scene.startSeconds =
            static_cast<double>(
                std::chrono::duration_cast<std::chrono::milliseconds>(position).count()) /
            1000.0;
    }
    ZAVRO_READ(duration, fields.strictInt(SceneKeys::durationMs));
    scene.durationSeconds = duration ? static_cast<double>(*duration) / 1000.0 : 0.0;
    scene.createdAt = documentCreationTime(document);
    scene.updatedAt = documentUpdateTime(document);
    // The elements come back as a fresh vector, so moving each text into the model's set takes
    // nothing from the document.
    for (auto &tag : documentSetElements(document, SceneKeys::tags))
        scene.tags.insert(std::move(tag));
    for (auto &slot : documentSetElements(document, SceneKeys::rosterSlotIds))
        scene.rosterSlotIds.insert(std::move(slot));
    ZAVRO_READ(visibility, fields.strictText(SceneKeys::visibility));
    scene.visibility = sceneVisibilityFromDocument(visibility);
    scene.isDeleted = isDocumentDeleted(document);
    ZAVRO_READ(notes, fields.strictText(SceneKeys::notes));
    scene.notes = std::move(notes);
    ZAVRO_READ(rating, fields.strictInt(SceneKeys::rating));
    scene.rating = rating;
    return scene;
}

Result<SceneDocView> SceneDocument::readView(const CrdtDocument &document)
{
    const DocumentFieldReader fields(document);
    SceneDocView view;
    view.id = document.id;
    view.entityId = document.meta.entityId;
    ZAVRO_READ(timestamp, fields.strictText(SceneKeys::timestamp));
    // More lenient than readTime: text that does not parse gives the creation time instead of a
    // failure, so one bad text does not cost the list its entry. A value that is not text still
    // fails in the read above.
    if (timestamp) {
        const auto parsed = parseIsoTime(*timestamp);
        view.time = parsed ? parsed->time : documentCreationTime(document);
    }
    view.rosterSlotIds = documentSetElements(document, SceneKeys::rosterSlotIds);
    ZAVRO_READ(title, fields.strictText(SceneKeys::title));
    view.title = title.value_or("");
    ZAVRO_READ(notes, fields.strictText(SceneKeys::notes));
    view.notes = std::move(notes);
    view.deleted = isDocumentDeleted(document);
    return view;
}

std::vector<std::string> SceneDocument::tagIds(const CrdtDocument &document)
{
    return documentSetElements(document, SceneKeys::tags);
}

std::vector<std::string> SceneDocument::rosterSlotIds(const CrdtDocument &document)
{
    return documentSetElements(document, SceneKeys::rosterSlotIds);
}

SimpleOrSet SceneDocument::tagSet(const CrdtDocument &document)
{
    // A document that has had no tags yet has no set under this key, so callers get an empty one
    // and can add to it directly.
    const auto *tags = document.sets.find(SceneKeys::tags);
    return tags ? *tags : SimpleOrSet{};
}

CrdtDocument SceneDocument::create(const NewScene &scene, HlcClock &clock)
{
    // The creation stamp is the first one drawn, so it comes before those of the tags, registers
    // and flag. The last two meta values tie the scene to its session and to the map that holds it
    // there.
    const Hlc created = clock.next();
    CrdtDocument document(scene.id,
                          CrdtMeta{created, created, std::nullopt, scene.ownerId, scene.sessionId,
                                   std::string{SceneKeys::parentMap}},
                          std::string{SceneKeys::type});
    SimpleOrSet tags;
    for (const auto &tag : scene.tags)
        tags.add(tag, clock.next());
    // Draws a stamp on each call, so the order of the calls below is the order of the stamps. A
    // scene with two tags and a title uses eight: creation, two tags, four registers and the flag.
    const auto set = [&](std::string_view key, Json value) {
        document.fields.set(std::string{key},
                            LwwRegister{JsonValue(std::move(value)), clock.next()});
    };
    set(SceneKeys::timestamp, formatIsoTimeUtc(scene.startTime));
    set(SceneKeys::durationMs, scene.duration.count());
    set(SceneKeys::visibility, "public");
    if (scene.title)
        set(SceneKeys::title, *scene.title);
    document.sets.set(std::string{SceneKeys::tags}, std::move(tags));
    // Kept in a variable because the flag and the update stamp must both carry it.
    const Hlc deleted = clock.next();
    document.flags.set(std::string{DocumentKeys::deleted}, LwwFlag{false, deleted});
    document.meta = document.meta.touch(deleted);
    return document;
}

// The text is stored without being parsed; one that is not an ISO-8601 time makes a later readTime
// fail.
SceneDocument SceneDocument::setTimestamp(const std::string &text, const Hlc &hlc) const
{
    return SceneDocument(withField(SceneKeys::timestamp, JsonValue(Json(text)), hlc));
}

SceneDocument SceneDocument::setDurationMs(std::int64_t milliseconds, const Hlc &hlc) const
{
    return SceneDocument(withField(SceneKeys::durationMs, JsonValue(Json(milliseconds)), hlc));
}

SceneDocument SceneDocument::setTitle(const std::string &title, const Hlc &hlc) const
{
    return SceneDocument(withField(SceneKeys::title, JsonValue(Json(title)), hlc));
}

SceneDocument SceneDocument::setFavorite(bool favorite, const Hlc &hlc) const
{
    return SceneDocument(withFlag(SceneKeys::favorite, favorite, hlc));
}

// Sets the flag alone; registers, tags and roster slots stay in the document.
SceneDocument SceneDocument::markDeleted(const Hlc &hlc) const
{
    return SceneDocument(withFlag(DocumentKeys::deleted, true, hlc));
}

SceneDocument SceneDocument::withTagChanges(const std::vector<std::string> &added,
                                            const std::vector<std::string> &removed,
                                            HlcClock &clock) const
{
    // Works on a copy of the set, which replaces the stored one below; this document keeps its own
    // tags.
    SimpleOrSet tags = tagSet(document());
    std::optional<Hlc> last;
    for (const auto &tag : added) {
        last = clock.next();
        tags.add(tag, *last);
    }
    // Runs after the additions, so an id in both lists has its removal stamped later than its
    // addition.
    for (const auto &tag : removed) {
        last = clock.next();
        tags.remove(tag, *last);
    }
    // With both lists empty no stamp exists yet, and the update below needs one.
    if (!last)
        last = clock.next();
    CrdtDocument copy = document();
    copy.sets.set(std::string{SceneKeys::tags}, std::move(tags));
    copy.meta = copy.meta.touch(*last);
    return SceneDocument(std::move(copy));
}

} // namespace zavro
