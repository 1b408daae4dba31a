#pragma once

#include "domain/models/entity/entity.h"

#include <string>
#include <variant>

namespace zavro {

/// The local inbox entity has no origin.
struct NoOrigin
{
    bool operator==(const NoOrigin &) const = default;
};

/// The entity belongs to an organisation the user is a member of.
struct OrgOrigin
{
    std::string orgName;
    bool operator==(const OrgOrigin &) const = default;
};

/// The entity was chosen on this device through a recorder box.
struct RecorderOrigin
{
    std::string recorderId;
    std::string recorderName;
    bool operator==(const RecorderOrigin &) const = default;
};

/// Where an entity reached this device from.
using EntityOrigin = std::variant<NoOrigin, OrgOrigin, RecorderOrigin>;

/// An entity with its origin, as the entity selector lists it.
struct EntityWithOrigin
{
    Entity entity;
    EntityOrigin origin;
    bool operator==(const EntityWithOrigin &) const = default;
};

} // namespace zavro
