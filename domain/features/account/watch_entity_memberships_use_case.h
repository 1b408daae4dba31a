#pragma once

#include "core/stream/stream.h"
#include "domain/features/account/entity_membership.h"

#include <vector>

namespace zavro {

/// The signed-in user's team memberships; replayed.
class WatchEntityMembershipsUseCase
{
public:
    virtual ~WatchEntityMembershipsUseCase() = default;
    virtual Stream<std::vector<EntityMembership>> call() = 0;
};

} // namespace zavro
