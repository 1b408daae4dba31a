#pragma once

#include <map>
#include <string>

namespace zavro {

/// A sport mode an entity has enabled.
struct SportTemplateOption
{
    std::string id;
    std::string slug;
    /// Names by language code.
    std::map<std::string, std::string> names;
    bool isDefault = false;

    bool operator==(const SportTemplateOption &) const = default;
};

} // namespace zavro
