#pragma once

#include "domain/models/tag/scene_tag_definition.h"

#include "core/result/result.h"

#include <optional>
#include <string>

namespace zavro {

class AuthStateRepository;

/// Where a new tag definition or category belongs.
struct TagOwner
{
    /// The team of an entity-scoped tag; none for a private one.
    std::optional<std::string> entityId;
    /// The signed-in user for a private tag; empty for a team's.
    std::string ownerId;
};

/// A team tag belongs to `entityId`; a private one to the signed-in user, and without one it is
/// an unauthorized failure.
Result<TagOwner> ownerOfNewTag(const AuthStateRepository &auth, TagDefinitionScope scope,
                               const std::string &entityId);

} // namespace zavro
