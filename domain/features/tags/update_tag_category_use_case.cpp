/*
 * Overwrites label and colour on the category the request carries, then saves it whole.
 */
#include "domain/features/tags/update_tag_category_use_case.h"

#include "domain/features/tags/tag_category_repository.h"

namespace zavro {

UpdateTagCategoryUseCase::UpdateTagCategoryUseCase(TagCategoryRepository &repository)
    : m_repository(repository)
{}

QCoro::Task<Result<void>> UpdateTagCategoryUseCase::call(UpdateTagCategoryRequest request)
{
    SceneTagCategory category = std::move(request.category);
    // Replaced unconditionally: an empty label does not mean keeping the old one.
    category.label = std::move(request.label);
    category.color = std::move(request.colorHex);
    co_return co_await m_repository.save(std::move(category));
}

} // namespace zavro
