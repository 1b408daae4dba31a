#pragma once

#include "domain/models/tag/scene_tag_definition.h"

#include "core/result/result.h"
#include "core/stream/stream.h"

#include <QCoro/QCoroTask>

#include <string>
#include <vector>

namespace zavro {

/// The shared "scene_tag_definition" documents of the tag vocabulary. Main thread only.
class SceneTagDefinitionRepository
{
public:
    virtual ~SceneTagDefinitionRepository() = default;

    /// Writes the definition. Only the fields whose value differs from the stored document get a
    /// fresh stamp, so a concurrent edit of another field on another device survives the merge; a
    /// save never revives a deleted definition.
    virtual QCoro::Task<Result<void>> save(SceneTagDefinition definition) = 0;
    /// Flags the definition deleted; a not-found failure when there is no such document.
    virtual QCoro::Task<Result<void>> remove(std::string id) = 0;

    /// One team's definitions by ascending sort order; deleted ones only with `includeDeleted`.
    virtual Stream<std::vector<SceneTagDefinition>> watchByEntity(std::string entityId,
                                                                  bool includeDeleted = false) = 0;
    /// The signed-in user's private definitions by ascending sort order; empty while signed out.
    virtual Stream<std::vector<SceneTagDefinition>> watchPrivate(bool includeDeleted = false) = 0;
    /// The undeleted definitions of any team or user that name `categoryId`, unordered.
    virtual Stream<std::vector<SceneTagDefinition>> watchByCategoryId(std::string categoryId) = 0;
};

} // namespace zavro
