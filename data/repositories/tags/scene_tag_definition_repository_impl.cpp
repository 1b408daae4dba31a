#include "data/repositories/tags/scene_tag_definition_repository_impl.h"

#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/tags/tag_document_writer.h"
#include "data/repositories/tags/tag_views.h"

#include "domain/crdt/crdt_materializer.h"
#include "domain/features/account/auth_state_repository.h"

#include "core/stream/stream_combinators.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

constexpr const char *definitionType = "scene_tag_definition";

using Json = nlohmann::ordered_json;
using Definitions = std::vector<SceneTagDefinition>;

TagDocumentValues valuesOf(const SceneTagDefinition &definition)
{
    TagDocumentValues values;
    values.id = definition.id;
    values.type = definitionType;
    values.fields = {
        {"label", JsonValue{Json(definition.label)}},
        {"categoryId",
         definition.categoryId ? JsonValue{Json(*definition.categoryId)} : JsonValue{}},
        {"scope", JsonValue{Json(tagDefinitionScopeName(definition.scope))}},
        {"conditionType", JsonValue{Json(filterConditionTypeName(definition.conditionType))}},
        {"sortOrder", JsonValue{Json(definition.sortOrder)}},
        {"countsForStats", JsonValue{Json(definition.countsForStats)}},
        {"showsInSceneList", JsonValue{Json(definition.showsInSceneList)}},
    };
    values.entityId = definition.entityId;
    values.ownerId = definition.ownerId;
    return values;
}

} // namespace

SceneTagDefinitionRepositoryImpl::SceneTagDefinitionRepositoryImpl(
    CrdtDocumentRepository &documents, const CrdtMaterializer &materializer, HlcClock &clock,
    const AuthStateRepository &auth)
    : m_documents(documents), m_materializer(materializer), m_clock(clock), m_auth(auth)
{}

QCoro::Task<Result<void>> SceneTagDefinitionRepositoryImpl::save(SceneTagDefinition definition)
{
    co_return co_await TagDocumentWriter::write(m_documents, m_clock, valuesOf(definition));
}

QCoro::Task<Result<void>> SceneTagDefinitionRepositoryImpl::remove(std::string id)
{
    co_return co_await TagDocumentWriter::writeTombstone(m_documents, m_clock, std::move(id),
                                                         definitionType);
}

Stream<Definitions> SceneTagDefinitionRepositoryImpl::watchByEntity(std::string entityId,
                                                                    bool includeDeleted)
{
    const CrdtMaterializer *materializer = &m_materializer;
    return map(
        m_documents.watchDocumentsByType(definitionType, std::move(entityId), includeDeleted),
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
    return combineLatest(
        m_documents.watchDocumentsByType(definitionType, std::nullopt, includeDeleted),
        m_auth.watchUserId(),
        [materializer, includeDeleted](const std::vector<CrdtDocument> &documents,
                                       const std::optional<std::string> &userId) {
            auto definitions = materializer->materializeSceneTagDefinitionList(documents);
            std::erase_if(definitions, [&](const SceneTagDefinition &d) {
                return !isOwnPrivate(d, userId) || (d.deleted && !includeDeleted);
            });
            return sortedBySortOrder(std::move(definitions));
        });
}

Stream<Definitions> SceneTagDefinitionRepositoryImpl::watchByCategoryId(std::string categoryId)
{
    const CrdtMaterializer *materializer = &m_materializer;
    return map(m_documents.watchDocumentsByType(definitionType, std::nullopt, false),
               [materializer, categoryId](const std::vector<CrdtDocument> &documents) {
                   auto definitions = materializer->materializeSceneTagDefinitionList(documents);
                   std::erase_if(definitions, [&](const SceneTagDefinition &d) {
                       return d.deleted || d.categoryId != categoryId;
                   });
                   return definitions;
               });
}

} // namespace zavro
