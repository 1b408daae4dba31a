/*
 * Translates between collection documents and the Collection model. The read needs a title and
 * falls back to the narrower choice for a type or visibility it does not know. Filter criteria are
 * JSON text inside a single register, so they are parsed in a second step that has its own, milder
 * rules for bad input. The small reads fetch one value without building the model. For writing,
 * registersOf lists the registers and calls filterCriteriaText for the criteria.
 */
#include "domain/documents/collection/collection_document.h"

#include "core/json/bounded_json.h"
#include "core/time/iso_time.h"
#include "domain/crdt/document_field_reader.h"
#include "domain/documents/document_values.h"

#include "crdt/json/json_read.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

// Filter criteria of a dynamic collection. Text that is no JSON object, a malformed date or a
// value of the wrong kind gives none: the collection stays, without criteria.
std::optional<FilterCriteria> parseFilterCriteria(const std::string &text)
{
    auto read = BoundedJson::parse(text);
    if (!read)
        return std::nullopt;
    // The parsed tree is kept for the whole function because the pointers from jsonMember refer
    // into it.
    const Json decoded = std::move(read).value();
    if (!decoded.is_object())
        return std::nullopt;
    FilterCriteria criteria;
    // Each key is paired with the field it fills, so the three lists follow the same rules. A key
    // that is not found leaves its field without a value, which differs from an empty list.
    for (const auto &[key, target] :
         {std::pair{CollectionKeys::criteriaTags, &criteria.tags},
          std::pair{CollectionKeys::criteriaRosterSlotIds, &criteria.rosterSlotIds},
          std::pair{CollectionKeys::criteriaSessionIds, &criteria.sessionIds}}) {
        const auto *list = jsonMember(decoded, key);
        if (!list)
            continue;
        // One list of the wrong kind discards the criteria as a whole, including the fields
        // already filled.
        if (!list->is_array())
            return std::nullopt;
        std::vector<std::string> texts;
        for (const auto &element : *list) {
            // Elements that are not text are skipped: ["a", 5, "b"] gives "a" and "b", and [5]
            // gives an empty list.
            if (element.is_string())
                texts.push_back(element.get<std::string>());
        }
        *target = std::move(texts);
    }
    if (const auto *entity = jsonMember(decoded, CollectionKeys::criteriaEntityId)) {
        if (!entity->is_string())
            return std::nullopt;
        criteria.entityId = entity->get<std::string>();
    }
    for (const auto &[key, target] :
         {std::pair{CollectionKeys::criteriaDateFrom, &criteria.dateFrom},
          std::pair{CollectionKeys::criteriaDateTo, &criteria.dateTo}}) {
        const auto *date = jsonMember(decoded, key);
        if (!date)
            continue;
        if (!date->is_string())
            return std::nullopt;
        // Only the point in time is taken over from the parsed date; a text that does not parse
        // discards the criteria.
        const auto parsed = parseIsoTime(date->get_ref<const std::string &>());
        if (!parsed)
            return std::nullopt;
        *target = parsed->time;
    }
    return criteria;
}

} // namespace

Result<std::optional<Collection>> CollectionDocument::read(const CrdtDocument &document)
{
    const DocumentFieldReader fields(document);
    // The title is read first and decides whether there is a collection at all. Without one the
    // result is a success holding none, and the other fields are not looked at.
    ZAVRO_READ(title, fields.strictText(CollectionKeys::title));
    if (!title)
        return std::optional<Collection>{};
    Collection collection;
    collection.id = document.id;
    // A collection without an entity gets empty text here, not a failure.
    collection.entityId = document.meta.entityId.value_or("");
    collection.title = std::move(*title);
    ZAVRO_READ(type, fields.strictText(CollectionKeys::collectionType));
    // A missing type compares unequal to the dynamic one, so both a missing and an unknown type
    // give a static collection.
    collection.type =
        type == CollectionKeys::dynamicType ? CollectionType::Dynamic : CollectionType::Static;
    // The field is assigned only when the document has the set; otherwise it keeps its initial
    // value.
    if (document.sets.contains(CollectionKeys::sceneIds))
        collection.sceneIds = documentSetElements(document, CollectionKeys::sceneIds);
    ZAVRO_READ(visibility, fields.strictText(CollectionKeys::visibility));
    // Only the exact players text releases the collection. Missing or unknown text stays with the
    // trainer, so a new value from another writer does not expose it.
    collection.visibility = visibility == CollectionKeys::playersVisibility
                                ? CollectionVisibility::Players
                                : CollectionVisibility::TrainerOnly;
    // Two kinds of bad input part ways here: a register that is not text fails the read, while
    // text that does not parse as criteria only leaves the criteria out.
    ZAVRO_READ(criteriaText, fields.strictText(CollectionKeys::filterCriteria));
    if (criteriaText)
        collection.filterCriteria = parseFilterCriteria(*criteriaText);
    // Deleted collections are returned with this flag set; leaving them out is up to the caller.
    collection.deleted = isDocumentDeleted(document);
    ZAVRO_READ(ownerId, fields.strictText(CollectionKeys::ownerId));
    collection.ownerId = std::move(ownerId);
    return std::optional<Collection>{std::move(collection)};
}

// The older key is asked only when the current one has no value, and static is the answer when
// neither has. Stored text is returned as it is, even if it names no known type.
Result<std::string> CollectionDocument::typeStringOf(const CrdtDocument &document)
{
    const DocumentFieldReader fields(document);
    ZAVRO_READ(type, fields.strictText(CollectionKeys::collectionType));
    if (type)
        return *type;
    ZAVRO_READ(legacy, fields.strictText(CollectionKeys::legacyCollectionType));
    return legacy.value_or(std::string{CollectionKeys::staticType});
}

// Does not look at the type, so scene ids stored in a dynamic collection are returned too.
std::vector<std::string> CollectionDocument::staticSceneIdsOf(const CrdtDocument &document)
{
    return documentSetElements(document, CollectionKeys::sceneIds);
}

// Gives the text unparsed, so a caller also sees criteria that the full read would leave out.
Result<std::optional<std::string>>
CollectionDocument::filterCriteriaTextOf(const CrdtDocument &document)
{
    return DocumentFieldReader(document).strictText(CollectionKeys::filterCriteria);
}

Result<std::optional<std::string>> CollectionDocument::titleOf(const CrdtDocument &document)
{
    return DocumentFieldReader(document).strictText(CollectionKeys::title);
}

// A document without a visibility gives false, since an empty optional equals no text.
Result<bool> CollectionDocument::releasedToPlayersOf(const CrdtDocument &document)
{
    ZAVRO_READ(visibility, DocumentFieldReader(document).strictText(CollectionKeys::visibility));
    return visibility == CollectionKeys::playersVisibility;
}

// The ordered JSON type keeps keys in the order they are assigned, so the order of the assignments
// below is part of the stored text.
std::string CollectionDocument::filterCriteriaText(const FilterCriteria &criteria)
{
    Json json = Json::object();
    // An absent list becomes null and an empty one becomes [], which keeps "no criterion" apart
    // from "an empty selection".
    const auto list = [](const std::optional<std::vector<std::string>> &texts) {
        return texts ? Json(*texts) : Json(nullptr);
    };
    const auto date = [](const std::optional<std::chrono::system_clock::time_point> &time) {
        return time ? Json(formatIsoTimeUtc(*time)) : Json(nullptr);
    };
    json[std::string{CollectionKeys::criteriaTags}] = list(criteria.tags);
    json[std::string{CollectionKeys::criteriaRosterSlotIds}] = list(criteria.rosterSlotIds);
    json[std::string{CollectionKeys::criteriaSessionIds}] = list(criteria.sessionIds);
    json[std::string{CollectionKeys::criteriaEntityId}] =
        criteria.entityId ? Json(*criteria.entityId) : Json(nullptr);
    json[std::string{CollectionKeys::criteriaDateFrom}] = date(criteria.dateFrom);
    json[std::string{CollectionKeys::criteriaDateTo}] = date(criteria.dateTo);
    return json.dump();
}

// The scene ids and the entity are not among these registers: read takes them from the document's
// set and from its meta, so a writer has to store them separately. The keys are views of constants
// and stay valid after the call.
std::vector<std::pair<std::string_view, JsonValue>>
CollectionDocument::registersOf(const Collection &collection)
{
    // An absent value is listed as null instead of being left out, so writing the whole collection
    // also replaces a value stored earlier.
    const auto textOrNull = [](const std::optional<std::string> &text) {
        return text ? JsonValue(Json(*text)) : JsonValue(Json(nullptr));
    };
    return {
        {CollectionKeys::title, JsonValue(Json(collection.title))},
        {CollectionKeys::collectionType,
         JsonValue(Json(std::string{collection.type == CollectionType::Dynamic
                                        ? CollectionKeys::dynamicType
                                        : CollectionKeys::staticType}))},
        {CollectionKeys::filterCriteria,
         textOrNull(collection.filterCriteria
                        ? std::optional(filterCriteriaText(*collection.filterCriteria))
                        : std::nullopt)},
        {CollectionKeys::visibility,
         JsonValue(Json(std::string{collection.visibility == CollectionVisibility::Players
                                        ? CollectionKeys::playersVisibility
                                        : CollectionKeys::trainerOnlyVisibility}))},
        {CollectionKeys::ownerId, textOrNull(collection.ownerId)},
    };
}

} // namespace zavro
