#pragma once

#include "core/result/result.h"

#include <optional>
#include <string>
#include <string_view>

namespace zavro {

/// Who may see a scene.
enum class SceneVisibility { Public, Entity, Private };

/// "public", "entity", "private".
const char *sceneVisibilityName(SceneVisibility visibility);
/// How scene documents store it: "entity" and "private" name those; every other text and none are
/// public.
SceneVisibility sceneVisibilityFromDocument(const std::optional<std::string> &text);
/// The generic JSON word: one of the three names, anything else a decoding failure.
Result<SceneVisibility> sceneVisibilityFromName(std::string_view name);
/// "SceneVisibility.public".
std::string sceneVisibilityText(SceneVisibility visibility);

} // namespace zavro
