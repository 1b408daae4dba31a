/*
 * Gives callers the joined category stream of a team without handing them the repository; an empty
 * entityId yields only private categories.
 */
#include "domain/features/tags/watch_tag_categories_use_case.h"

#include "domain/features/tags/tag_category_scope_streams.h"

namespace zavro {

WatchTagCategoriesUseCase::WatchTagCategoriesUseCase(TagCategoryRepository &repository)
    : m_repository(repository)
{}

Stream<std::vector<SceneTagCategory>> WatchTagCategoriesUseCase::call(const std::string &entityId)
{
    return TagCategoryScopeStreams::watchForEntity(m_repository, entityId);
}

} // namespace zavro
