#pragma once

#include "core/stream/stream.h"

#include <optional>
#include <set>
#include <string>

namespace zavro {

/// The roster slots (players) of the signed-in user.
class MyRosterSlotsRepository
{
public:
    virtual ~MyRosterSlotsRepository() = default;

    /// The user's roster slot ids, replaying the latest value to each new listener: none while
    /// not yet known (after a sign-in, until the roster refresh answers), the empty set when
    /// nobody is signed in.
    virtual Stream<std::optional<std::set<std::string>>> watchMySlotIds() = 0;
};

} // namespace zavro
