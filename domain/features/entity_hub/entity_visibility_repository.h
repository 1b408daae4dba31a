#pragma once

#include "core/stream/stream.h"
#include "domain/features/entity_hub/entity_visibility_record.h"

#include <set>
#include <string>
#include <vector>

namespace zavro {

/// Which entities (teams) this device shows.
class EntityVisibilityRepository
{
public:
    virtual ~EntityVisibilityRepository() = default;

    /// Replayed stream of the set of entity ids this device shows, without the signed-in user's
    /// personal entity; a new listener first receives the current set.
    virtual Stream<std::set<std::string>> watchVisibleEntityIds() = 0;
    /// Replayed stream of every decision of this device, hidden ones included, in store order,
    /// without the personal entity's.
    virtual Stream<std::vector<EntityVisibilityRecord>> watchAll() = 0;
    /// Replayed stream of every recorder box this device has connected to.
    virtual Stream<std::vector<KnownRecorder>> watchKnownRecorders() = 0;
};

} // namespace zavro
