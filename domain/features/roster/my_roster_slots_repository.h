#pragma once

#include "core/stream/stream.h"

#include <optional>
#include <set>
#include <string>

namespace zavro {

/// The roster slots the signed-in user holds.
class MyRosterSlotsRepository
{
public:
    virtual ~MyRosterSlotsRepository() = default;
    /// The slot ids; none while not yet known.
    virtual Stream<std::optional<std::set<std::string>>> watchMySlotIds() = 0;
};

} // namespace zavro
