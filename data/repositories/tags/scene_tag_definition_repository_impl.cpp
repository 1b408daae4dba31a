/*
 * Stores tag definitions as CRDT documents and turns watched documents back into lists of
 * definitions. Writes go through an edit callback that the document store applies to the stored
 * document, stamped from the shared clock. Reads start from a store watch on the definition type,
 * materialize each emission as a whole list and then filter it, so no list is cached here. Stream
 * callbacks hold the materializer's address instead of the repository's, so the materializer must
 * outlive the streams.
 */
#include "data/repositories/tags/scene_tag_definition_repository_impl.h"

#include "data/repositories/tags/tag_document_edits.h"
#include "data/repositories/tags/tag_views.h"

#include "domain/crdt/crdt_materializer.h"
#include "domain/crdt/document_repository.h"
#include "domain/documents/tag_definition/tag_definition_document.h"
#include "domain/features/account/auth_state_repository.h"

#include "core/stream/stream_combinators.h"

namespace zavro {

namespace {

using Definitions = std::vector<SceneTagDefinition>;

} // namespace

SceneTagDefinitionRepositoryImpl::SceneTagDefinitionRepositoryImpl(
    DocumentRepository &documents, const CrdtMaterializer &materializer, HlcClock &clock,
    const AuthStateRepository &auth)
    : m_documents(documents), m_materializer(materializer), m_clock(clock), m_auth(auth)
{}

QCoro::Task<Result<void>> SceneTagDefinitionRepositoryImpl::save(SceneTagDefinition definition)
{
    HlcClock *clock = &m_clock;
    // Copied before the definition is moved into the edit below; afterwards `definition.id` would
    // be a moved-from string.
    std::string id = definition.id;
    DocumentEdit edit =
        [clock, definition = std::move(definition)](
            const std::optional<CrdtDocument> &stored) -> Result<std::optional<CrdtDocument>> {
        // The merge with the stored document is decided in here, on the state the store passes in,
        // not on one read earlier by the caller.
        return TagDefinitionDocument::write(stored, definition, *clock);
    };
    co_return co_await m_documents.editDocument(std::move(id), std::move(edit));
}

QCoro::Task<Result<void>> SceneTagDefinitionRepositoryImpl::remove(std::string id)
{
    // The type goes along so that an id naming some other kind of document fails as not found
    // instead of being flagged.
    co_return co_await writeTagTombstone(m_documents, m_clock, std::move(id),
                                         TagDefinitionKeys::type);
}

Stream<Definitions> SceneTagDefinitionRepositoryImpl::watchByEntity(std::string entityId,
                                                                    bool includeDeleted)
{
    const CrdtMaterializer *materializer = &m_materializer;
    // `includeDeleted` is applied twice: the store gets it with the query, and the callback checks
    // the materialized flag again.
    return map(m_documents.watchDocumentsByType(std::string{TagDefinitionKeys::type},
                                                std::move(entityId), includeDeleted),
               [materializer, includeDeleted](const std::vector<CrdtDocument> &documents) {
                   auto definitions = materializer->materializeSceneTagDefinitionList(documents);
                   if (!includeDeleted)
                       std::erase_if(definitions, [](const auto &d) { return d.deleted; });
                   return sortedBySortOrder(std::move(definitions));
               });
}

Stream<Definitions> SceneTagDefinitionRepositoryImpl::watchPrivate(bool includeDeleted)
{
    const CrdtMaterializer *materializer = &m_materializer;
    // Combining with the user id recomputes the list on a sign-in or sign-out too, even when no
    // document has changed. The watch names no entity; `isOwnPrivate` narrows the result by scope,
    // team and owner.
    return combineLatest(m_documents.watchDocumentsByType(std::string{TagDefinitionKeys::type},
                                                          std::nullopt, includeDeleted),
                         m_auth.watchUserId(),
                         [materializer, includeDeleted](const std::vector<CrdtDocument> &documents,
                                                        const std::optional<std::string> &userId) {
                             auto definitions =
                                 materializer->materializeSceneTagDefinitionList(documents);
                             std::erase_if(definitions, [&](const SceneTagDefinition &d) {
                                 // Ownership is tested first and `includeDeleted` cannot override
                                 // it. For user "u1", a private definition of "u2" goes in either
                                 // case, and a deleted one of "u1" stays only with
                                 // `includeDeleted`. With no user id the list is empty.
                                 return !isOwnPrivate(d, userId) || (d.deleted && !includeDeleted);
                             });
                             return sortedBySortOrder(std::move(definitions));
                         });
}

Stream<Definitions> SceneTagDefinitionRepositoryImpl::watchByCategoryId(std::string categoryId)
{
    const CrdtMaterializer *materializer = &m_materializer;
    return map(
        m_documents.watchDocumentsByType(std::string{TagDefinitionKeys::type}, std::nullopt, false),
        [materializer, categoryId](const std::vector<CrdtDocument> &documents) {
            auto definitions = materializer->materializeSceneTagDefinitionList(documents);
            std::erase_if(definitions, [&](const SceneTagDefinition &d) {
                // The category is matched on the materialized value, because the store query
                // selects by type only. Definitions of private and team scope both pass.
                return d.deleted || d.categoryId != categoryId;
            });
            return definitions;
        });
}

} // namespace zavro
