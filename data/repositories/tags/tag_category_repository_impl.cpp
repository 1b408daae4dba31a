#include "data/repositories/tags/tag_category_repository_impl.h"

#include "data/repositories/crdt/crdt_document_repository.h"
#include "data/repositories/tags/tag_document_writer.h"
#include "data/repositories/tags/tag_views.h"

#include "domain/crdt/crdt_materializer.h"
#include "domain/features/account/auth_state_repository.h"

#include "core/stream/stream_combinators.h"

#include <nlohmann/json.hpp>

namespace zavro {

namespace {

constexpr const char *categoryType = "tag_category";

using Json = nlohmann::ordered_json;
using Categories = std::vector<SceneTagCategory>;

TagDocumentValues valuesOf(const SceneTagCategory &category)
{
    TagDocumentValues values;
    values.id = category.id;
    values.type = categoryType;
    values.fields = {
        {"label", JsonValue{Json(category.label)}},
        {"colorHex", JsonValue{Json(category.color)}},
        {"scope", JsonValue{Json(tagDefinitionScopeName(category.scope))}},
        {"sortOrder", JsonValue{Json(category.sortOrder)}},
    };
    values.entityId = category.entityId;
    values.ownerId = category.ownerId;
    return values;
}

} // namespace

TagCategoryRepositoryImpl::TagCategoryRepositoryImpl(CrdtDocumentRepository &documents,
                                                     const CrdtMaterializer &materializer,
                                                     HlcClock &clock,
                                                     const AuthStateRepository &auth)
    : m_documents(documents), m_materializer(materializer), m_clock(clock), m_auth(auth)
{}

QCoro::Task<Result<void>> TagCategoryRepositoryImpl::save(SceneTagCategory category)
{
    co_return co_await TagDocumentWriter::write(m_documents, m_clock, valuesOf(category));
}

QCoro::Task<Result<void>> TagCategoryRepositoryImpl::remove(std::string id)
{
    co_return co_await TagDocumentWriter::writeTombstone(m_documents, m_clock, std::move(id),
                                                         categoryType);
}

Stream<Categories> TagCategoryRepositoryImpl::watchByEntity(std::string entityId)
{
    const CrdtMaterializer *materializer = &m_materializer;
    return map(m_documents.watchDocumentsByType(categoryType, std::move(entityId), false),
               [materializer](const std::vector<CrdtDocument> &documents) {
                   auto categories = materializer->materializeTagCategoryList(documents);
                   std::erase_if(categories, [](const auto &c) { return c.deleted; });
                   return sortedBySortOrder(std::move(categories));
               });
}

Stream<Categories> TagCategoryRepositoryImpl::watchPrivate()
{
    const CrdtMaterializer *materializer = &m_materializer;
    return combineLatest(m_documents.watchDocumentsByType(categoryType, std::nullopt, false),
                         m_auth.watchUserId(),
                         [materializer](const std::vector<CrdtDocument> &documents,
                                        const std::optional<std::string> &userId) {
                             auto categories = materializer->materializeTagCategoryList(documents);
                             std::erase_if(categories, [&](const SceneTagCategory &c) {
                                 return !isOwnPrivate(c, userId) || c.deleted;
                             });
                             return sortedBySortOrder(std::move(categories));
                         });
}

} // namespace zavro
