/*
 * Empties a category before removing it: takes the first list its stream delivers, saves each
 * definition without a category, then flags the category itself.
 */
#include "domain/features/tags/delete_tag_category_use_case.h"

#include "domain/features/tags/scene_tag_definition_repository.h"
#include "domain/features/tags/tag_category_repository.h"

#include "core/stream/first_value.h"

namespace zavro {

DeleteTagCategoryUseCase::DeleteTagCategoryUseCase(TagCategoryRepository &categories,
                                                   SceneTagDefinitionRepository &definitions)
    : m_categories(categories), m_definitions(definitions)
{}

QCoro::Task<Result<void>> DeleteTagCategoryUseCase::call(std::string categoryId)
{
    // The id is copied here, not moved, because the final remove still needs it.
    auto members = co_await firstValue(m_definitions.watchByCategoryId(categoryId));
    if (!members)
        co_return members.failure();
    // Taken by value, so each copy can be changed and moved into save.
    for (auto definition : members.value()) {
        definition.categoryId.reset();
        auto saved = co_await m_definitions.save(std::move(definition));
        if (!saved)
            co_return saved;
    }
    co_return co_await m_categories.remove(std::move(categoryId));
}

} // namespace zavro
