/*
 * Converts scene visibility to and from text, with one function as the source of the names.
 * Reading documents is lenient, while reading the generic word reports a failure.
 */
#include "domain/models/scene/scene_visibility.h"

namespace zavro {

const char *sceneVisibilityName(SceneVisibility visibility)
{
    switch (visibility) {
    case SceneVisibility::Public: return "public";
    case SceneVisibility::Entity: return "entity";
    case SceneVisibility::Private: return "private";
    }
    // Reached only by a number outside the three enumerators.
    return "public";
}

SceneVisibility sceneVisibilityFromDocument(const std::optional<std::string> &text)
{
    // An empty optional equals no text, so it falls through both tests. Matching is exact,
    // including case.
    if (text == "entity")
        return SceneVisibility::Entity;
    if (text == "private")
        return SceneVisibility::Private;
    return SceneVisibility::Public;
}

Result<SceneVisibility> sceneVisibilityFromName(std::string_view name)
{
    // Comparing against the writer's own names keeps both directions in step; a new enumerator
    // must join this list to be readable.
    for (const auto visibility :
         {SceneVisibility::Public, SceneVisibility::Entity, SceneVisibility::Private}) {
        if (name == sceneVisibilityName(visibility))
            return visibility;
    }
    return Failure::decoding("unknown SceneVisibility: " + std::string{name});
}

std::string sceneVisibilityText(SceneVisibility visibility)
{
    return std::string{"SceneVisibility."} + sceneVisibilityName(visibility);
}

} // namespace zavro
