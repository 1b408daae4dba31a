#pragma once

#include <string>

namespace zavro {

/// A team or club the user can see. The shell reads only its id.
struct Entity
{
    std::string id;
    bool operator==(const Entity &) const = default;
};

} // namespace zavro
