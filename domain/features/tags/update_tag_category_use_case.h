#pragma once

#include "domain/models/tag/scene_tag_definition.h"

#include "core/result/result.h"

#include <QCoro/QCoroTask>

#include <string>

namespace zavro {

class TagCategoryRepository;

struct UpdateTagCategoryRequest
{
    SceneTagCategory category;
    std::string label;
    std::string colorHex;
};

/// Saves the category with a new label and colour, everything else unchanged.
class UpdateTagCategoryUseCase
{
public:
    explicit UpdateTagCategoryUseCase(TagCategoryRepository &repository);

    QCoro::Task<Result<void>> call(UpdateTagCategoryRequest request);

private:
    TagCategoryRepository &m_repository;
};

} // namespace zavro
