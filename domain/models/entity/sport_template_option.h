#pragma once

#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace zavro {

/// A sport mode an entity has enabled, as the new-session dialog lists it.
struct SportTemplateOption
{
    std::string id;
    /// "" when the entity document gives none.
    std::string slug;
    /// Names by language code, in the order the entity document gives them.
    std::vector<std::pair<std::string, std::string>> names;
    bool isDefault = false;

    /// The name in `languageCode`; else the German one; else the first; else the slug.
    std::string displayName(std::string_view languageCode) const
    {
        for (const std::string_view wanted : {languageCode, std::string_view("de")}) {
            for (const auto &[language, name] : names) {
                if (language == wanted)
                    return name;
            }
        }
        return names.empty() ? slug : names.front().second;
    }

    bool operator==(const SportTemplateOption &) const = default;
};

} // namespace zavro
