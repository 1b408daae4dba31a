/*
 * Derives a team list and a set of ids from two queries over the same document type. The watch
 * methods go through follow(), which subscribes once, and the two listeners turn query results
 * into values for the subjects behind the streams. watchEntity() has no query of its own and
 * searches the list stream.
 */
#include "data/repositories/server/entity_document_streams.h"

#include "domain/crdt/document_repository.h"
#include "domain/documents/document_values.h"
#include "domain/documents/entity/entity_document.h"

#include "core/stream/stream_combinators.h"

namespace zavro {

namespace {

/// The team of an entity document; none for a deleted one or one without a name.
std::optional<Entity> entityOfDocument(const CrdtDocument &document)
{
    if (isDocumentDeleted(document))
        return std::nullopt;
    const auto name = EntityDocument::nameOf(document);
    // nameOf() can give nothing at all, or a value whose inner text is absent; both drop the
    // document, as an empty name does.
    if (!name || !*name || (*name)->empty())
        return std::nullopt;
    Entity entity;
    entity.id = document.id;
    entity.name = **name;
    entity.sceneContainerTypeConfigs = documentSceneContainerConfigs();
    entity.sportSlug = EntityDocument::sportSlugOf(document);
    return entity;
}

} // namespace

EntityDocumentStreams::EntityDocumentStreams(Documents documents)
    : m_documents(std::move(documents))
{}

Stream<Result<std::vector<Entity>>> EntityDocumentStreams::watchEntities()
{
    follow();
    return m_entities.stream();
}

Stream<Result<Entity>> EntityDocumentStreams::watchEntity(std::string id)
{
    // The search runs again for each list, so a team deleted while it is watched turns into a
    // failure and one that appears later turns into a value. The id is captured by copy because
    // the mapping outlives this call.
    return map(watchEntities(), [id](const Result<std::vector<Entity>> &entities) {
        if (!entities)
            return Result<Entity>(entities.failure());
        for (const auto &entity : entities.value()) {
            if (entity.id == id)
                return Result<Entity>(entity);
        }
        return Result<Entity>(Failure::notFound("Entity with id " + id + " not found."));
    });
}

Stream<std::set<std::string>> EntityDocumentStreams::watchKnownEntityIds()
{
    follow();
    return m_knownEntityIds.stream();
}

void EntityDocumentStreams::follow()
{
    if (m_following)
        return;
    const auto documents = m_documents ? m_documents() : nullptr;
    if (!documents)
        return;
    // Set before listening, so a watch started from inside a listener does not subscribe a second
    // time.
    m_following = true;
    m_entitySource = documents->watchDocumentsByType(std::string(EntityKeys::type))
                         .listen([this](std::vector<CrdtDocument> stored) {
                             // Sorting comes before filtering, so the teams keep the creation
                             // order of their documents.
                             sortByCreation(stored);
                             std::vector<Entity> entities;
                             for (const auto &document : stored) {
                                 if (auto entity = entityOfDocument(document))
                                     entities.push_back(std::move(*entity));
                             }
                             m_entities.add(Result<std::vector<Entity>>(std::move(entities)));
                         });
    // This listener applies neither the name nor the deletion test. With a named document A, a
    // deleted B and a nameless C, the list holds A while the ids are A, B and C.
    m_knownEntitySource =
        documents->watchDocumentsByType(std::string(EntityKeys::type), std::nullopt, true)
            .listen([this](const std::vector<CrdtDocument> &stored) {
                std::set<std::string> ids;
                for (const auto &document : stored)
                    ids.insert(document.id);
                m_knownEntityIds.add(std::move(ids));
            });
}

} // namespace zavro
