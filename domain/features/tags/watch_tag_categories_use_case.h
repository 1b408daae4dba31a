#pragma once

#include "domain/models/tag/scene_tag_definition.h"

#include "core/stream/stream.h"

#include <string>
#include <vector>

namespace zavro {

class TagCategoryRepository;

/// The categories visible in a team: the team's, then the user's private ones; never deleted ones.
class WatchTagCategoriesUseCase
{
public:
    explicit WatchTagCategoriesUseCase(TagCategoryRepository &repository);

    Stream<std::vector<SceneTagCategory>> call(const std::string &entityId);

private:
    TagCategoryRepository &m_repository;
};

} // namespace zavro
