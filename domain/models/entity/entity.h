#pragma once

#include <string>

namespace zavro {

/// A team or club the user can see.
struct Entity
{
    std::string id;
    /// The name of the organisation the team belongs to; empty when unknown.
    std::string organization;
    /// The name the team gave itself; empty for a stub known only by its id.
    std::string name;
    bool operator==(const Entity &) const = default;
};

} // namespace zavro
