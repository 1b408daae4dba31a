#pragma once

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

class SceneTagDefinitionRepository;
class TagCategoryRepository;

/// Takes every undeleted definition (of any team) out of the category, one after the other, then
/// flags the category deleted. Works from one snapshot of the category's definitions: one that
/// another device adds meanwhile keeps pointing at the deleted category. Stops at the first
/// failure, before the category is flagged, so a retry finds what is left.
class DeleteTagCategoryUseCase
{
public:
    DeleteTagCategoryUseCase(TagCategoryRepository &categories,
                             SceneTagDefinitionRepository &definitions);

    QCoro::Task<Result<void>> call(std::string categoryId);

private:
    TagCategoryRepository &m_categories;
    SceneTagDefinitionRepository &m_definitions;
};

} // namespace zavro
