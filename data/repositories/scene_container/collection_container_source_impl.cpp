/*
 * Serves one collection as a live list of scenes, a live header and the user's capabilities. Each
 * version of the collection document is turned into a keep predicate, built from a set of ids or
 * from filter criteria, which scenesOfSessions applies to the scenes of the entity's sessions. Bad
 * data is thrown as a FailureException inside the stream callbacks and surfaces through asResults
 * as a failed Result. A reference that is no collection gets an empty list, an unsupported header
 * and no right to edit.
 */
#include "data/repositories/scene_container/collection_container_source_impl.h"

#include "core/json/bounded_json.h"
#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/scene_container/container_source_streams.h"
#include "domain/documents/collection/collection_document.h"
#include "domain/documents/scene/scene_document.h"
#include "domain/documents/session/session_document.h"

#include "domain/crdt/crdt_materializer.h"

#include "core/stream/switch_map.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <set>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

constexpr const char *unsupported =
    "CollectionContainerSourceImpl only handles CollectionContainerRef";

/// What a scene must match to pass a dynamic collection; an empty set does not restrict.
struct SceneCriteria
{
    bool malformed = false; // not JSON at all: nothing passes
    std::set<std::string> tags;
    std::set<std::string> rosterSlotIds;
    std::set<std::string> sessionIds;
};

// A criterion is absent, null or a list of texts; anything else is bad data from a peer, which
// the scenes stream reports instead of guessing.
std::set<std::string> textSet(const Json &criteria, std::string_view key)
{
    const auto it = criteria.find(key);
    if (it == criteria.end() || it->is_null())
        return {};
    if (!it->is_array())
        throw FailureException(
            Failure::decoding("filterCriteria." + std::string{key} + " is not a list"));
    std::set<std::string> values;
    for (const auto &element : *it) {
        if (!element.is_string())
            throw FailureException(
                Failure::decoding("filterCriteria." + std::string{key} + " holds a non-text"));
        values.insert(element.get<std::string>());
    }
    return values;
}

// Absent or empty text gives empty sets, which restrict nothing. Text that is not JSON sets
// malformed, so no scene passes. Valid JSON that is no object, such as a bare list, throws. An
// empty object behaves like absent text.
SceneCriteria criteriaOf(const std::optional<std::string> &text)
{
    SceneCriteria criteria;
    if (!text || text->empty())
        return criteria;
    auto read = BoundedJson::parse(*text);
    if (!read) {
        criteria.malformed = true;
        return criteria;
    }
    const Json parsed = std::move(read).value();
    if (!parsed.is_object())
        throw FailureException(Failure::decoding("filterCriteria is not an object"));
    criteria.tags = textSet(parsed, CollectionKeys::criteriaTags);
    criteria.rosterSlotIds = textSet(parsed, CollectionKeys::criteriaRosterSlotIds);
    criteria.sessionIds = textSet(parsed, CollectionKeys::criteriaSessionIds);
    return criteria;
}

// A scene must satisfy all three criteria. With tags a and b, slots s1 and s2 and no session ids,
// a scene tagged a, b and c in slot s2 passes; without tag b it fails, whatever its slots.
bool passes(const SceneCriteria &criteria, const std::vector<std::string> &sceneTags,
            const std::vector<std::string> &sceneSlots, const std::string &sessionId)
{
    if (criteria.malformed)
        return false;
    const auto has = [](const std::vector<std::string> &list, const std::string &id) {
        return std::find(list.begin(), list.end(), id) != list.end();
    };
    for (const auto &tag : criteria.tags) {
        if (!has(sceneTags, tag))
            return false; // every tag is required
    }
    // The emptiness check is needed because none_of is true for an empty range, which would reject
    // scenes when no slot is asked for.
    if (!criteria.rosterSlotIds.empty() &&
        std::none_of(criteria.rosterSlotIds.begin(), criteria.rosterSlotIds.end(),
                     [&](const std::string &slot) { return has(sceneSlots, slot); }))
        return false; // any slot suffices
    return criteria.sessionIds.empty() || criteria.sessionIds.contains(sessionId);
}

} // namespace

// The repository and the materializer are kept by reference, and the streams capture pointers to
// them instead of to this object. Both must therefore outlive the source and the streams it hands
// out.
CollectionContainerSourceImpl::CollectionContainerSourceImpl(CrdtDocumentRepository &documents,
                                                             CanEditCollections canEditCollections,
                                                             const CrdtMaterializer &materializer)
    : m_documents(documents), m_canEditCollections(std::move(canEditCollections)),
      m_materializer(materializer)
{}

Stream<Result<std::vector<ContainerScene>>>
CollectionContainerSourceImpl::watchScenes(const SceneContainerRef &ref)
{
    const auto *collection = ref.as<CollectionContainerRef>();
    if (!collection)
        return noScenes();
    CrdtDocumentRepository *documents = &m_documents;
    const CrdtMaterializer *materializer = &m_materializer;
    const std::string entityId = collection->entityId;
    // switchMap drops the inner stream when a new version of the collection arrives, so a changed
    // type, filter or id list takes effect through a newly built predicate.
    return asResults(switchMap(
        m_documents.watchDocument(collection->collectionId),
        [documents, materializer, entityId](const std::optional<CrdtDocument> &document) {
            // A missing or deleted collection is an empty list here, while watchHeader reports it
            // as not found.
            if (!document || materializer->isDeleted(*document))
                return singleValue(std::vector<ContainerScene>{});
            // Any type text other than the dynamic one is handled as a static list.
            const bool dynamic = valueOrThrow(materializer->collectionTypeStringOf(*document)) ==
                                 CollectionKeys::dynamicType;
            std::function<bool(const CrdtDocument &, const std::string &)> keep;
            if (dynamic) {
                // Parsed once per version of the collection and shared by the copies of keep, not
                // parsed again for each scene.
                auto criteria = std::make_shared<const SceneCriteria>(criteriaOf(
                    valueOrThrow(materializer->collectionFilterCriteriaJson(*document))));
                keep = [materializer, criteria](const CrdtDocument &scene,
                                                const std::string &sessionId) {
                    return passes(*criteria, materializer->sceneTagIdsOf(scene),
                                  materializer->rosterSlotIdsOf(scene), sessionId);
                };
            } else {
                // The ids serve only as a lookup set: the result follows the order of the scenes
                // stream, not that of this list.
                const auto ids = materializer->collectionStaticSceneIds(*document);
                auto sceneIds =
                    std::make_shared<const std::set<std::string>>(ids.begin(), ids.end());
                keep = [sceneIds](const CrdtDocument &scene, const std::string &) {
                    return sceneIds->contains(scene.id);
                };
            }
            // Scenes are watched without an entity, sessions only for this one. A scene of another
            // entity drops out because its parent is missing from the video map, even if the
            // criteria name that session.
            return combineLatest(
                documents->watchDocumentsByType(std::string{SceneKeys::type}),
                documents->watchDocumentsByType(std::string{SessionKeys::type}, entityId),
                [materializer, keep](const std::vector<CrdtDocument> &scenes,
                                     const std::vector<CrdtDocument> &sessions) {
                    return scenesOfSessions(*materializer, scenes,
                                            firstVideosBySession(*materializer, sessions), keep);
                });
        }));
}

Stream<Result<ContainerHeader>>
CollectionContainerSourceImpl::watchHeader(const SceneContainerRef &ref)
{
    const auto *collection = ref.as<CollectionContainerRef>();
    if (!collection)
        return unsupportedHeader(unsupported);
    const CrdtMaterializer *materializer = &m_materializer;
    return asResults(
        map(m_documents.watchDocument(collection->collectionId),
            [materializer](const std::optional<CrdtDocument> &document) -> Result<ContainerHeader> {
                if (!document || materializer->isDeleted(*document))
                    return Failure::notFound("Collection not found");
                auto title = materializer->titleOf(*document);
                if (!title)
                    return title.failure();
                const auto released = CollectionDocument::releasedToPlayersOf(*document);
                if (!released)
                    return released.failure();
                ContainerHeader header;
                header.iconKind = ContainerHeaderIconKind::Collection;
                header.title = title.value().value_or("");
                // A collection without a title is not a collection to the readers: not released.
                header.releasedToPlayers = title.value().has_value() && released.value();
                return header;
            }));
}

ContainerCapabilities CollectionContainerSourceImpl::capabilitiesFor(const SceneContainerRef &ref)
{
    // The order of the checks matters: the callback is asked only about a collection with an
    // entity id, and calling an empty std::function would throw. Without a callback nobody can
    // edit.
    const auto *collection = ref.as<CollectionContainerRef>();
    const bool canEdit = collection && !collection->entityId.empty() && m_canEditCollections &&
                         m_canEditCollections(collection->entityId);
    return ContainerCapabilities::readOnly().copyWith(
        {.canEditScene = canEdit, .allowsFavoritesFilter = true});
}

} // namespace zavro
