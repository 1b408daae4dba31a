/*
 * Turns a request into a new category: the owner is settled first, and only then is an id drawn
 * and the category handed to the repository.
 */
#include "domain/features/tags/create_tag_category_use_case.h"

#include "domain/features/tags/tag_category_repository.h"
#include "domain/features/tags/tag_owner.h"
#include "domain/ids/document_id_generator.h"

namespace zavro {

CreateTagCategoryUseCase::CreateTagCategoryUseCase(TagCategoryRepository &repository,
                                                   const AuthStateRepository &auth)
    : m_repository(repository), m_auth(auth)
{}

QCoro::Task<Result<void>> CreateTagCategoryUseCase::call(CreateTagCategoryRequest request)
{
    auto owner = ownerOfNewTag(m_auth, request.scope, request.entityId);
    if (!owner)
        co_return owner.failure();
    SceneTagCategory category;
    category.id = newUuidV4();
    category.label = std::move(request.label);
    category.color = std::move(request.colorHex);
    category.scope = request.scope;
    // A team category takes the requested entityId and an empty ownerId; a private one has no
    // entityId and the user's id, even if the request named a team.
    category.entityId = std::move(owner.value().entityId);
    category.ownerId = std::move(owner.value().ownerId);
    category.sortOrder = request.sortOrder;
    category.deleted = false;
    co_return co_await m_repository.save(std::move(category));
}

} // namespace zavro
