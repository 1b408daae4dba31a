#pragma once

#include "domain/models/tag/scene_tag_definition.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace zavro {

/// The shared "tag_category" documents of the tag vocabulary. Main thread only.
class TagCategoryRepository
{
public:
    virtual ~TagCategoryRepository() = default;

    /// Writes the category; stamps only the fields whose value changed, like the definitions.
    virtual QCoro::Task<Result<void>> save(SceneTagCategory category) = 0;
    /// Flags the category deleted; a not-found failure when there is no such document.
    virtual QCoro::Task<Result<void>> remove(std::string id) = 0;

    /// One team's undeleted categories by ascending sort order.
    virtual Stream<std::vector<SceneTagCategory>> watchByEntity(std::string entityId) = 0;
    /// The signed-in user's undeleted private categories by ascending sort order.
    virtual Stream<std::vector<SceneTagCategory>> watchPrivate() = 0;
};

} // namespace zavro
