#pragma once

#include "core/stream/stream.h"

#include <set>
#include <string>

namespace zavro {

/// Which entities (teams) this device shows.
class EntityVisibilityRepository
{
public:
    virtual ~EntityVisibilityRepository() = default;

    /// Replayed stream of the set of entity ids this device shows, without the signed-in user's
    /// personal entity; a new listener first receives the current set.
    virtual Stream<std::set<std::string>> watchVisibleEntityIds() = 0;
};

} // namespace zavro
