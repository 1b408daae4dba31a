/*
 * Filters a session's tags down to those a scene can be given, returning copies and leaving
 * `availableTags` as it is.
 */
#include "domain/models/session/session.h"

namespace zavro {

std::vector<Tag> Session::availableSceneTags() const
{
    std::vector<Tag> tags;
    for (const auto &tag : availableTags) {
        if (tag.category.isTaggable && tag.category.name != "Session" &&
            tag.category.type != "custom-opponent")
            tags.push_back(tag);
    }
    return tags;
}

} // namespace zavro
