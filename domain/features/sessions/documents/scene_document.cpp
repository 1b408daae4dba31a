/*
 * Writes single registers of a scene: each setter passes one JSON value and the caller's `hlc` to
 * `withField` and wraps the outcome, so several changes must be chained through the returned
 * views.
 */
#include "domain/features/sessions/documents/scene_document.h"

#include <nlohmann/json.hpp>

namespace zavro {

SceneDocument SceneDocument::setTimestamp(const std::string &text, const Hlc &hlc) const
{
    return SceneDocument(withField("timestamp", JsonValue(nlohmann::ordered_json(text)), hlc));
}

SceneDocument SceneDocument::setDurationMs(std::int64_t milliseconds, const Hlc &hlc) const
{
    // Written as a JSON integer, the form that durationMs() reads back without truncating or
    // parsing.
    return SceneDocument(
        withField("durationMs", JsonValue(nlohmann::ordered_json(milliseconds)), hlc));
}

SceneDocument SceneDocument::setTitle(const std::string &title, const Hlc &hlc) const
{
    return SceneDocument(withField("title", JsonValue(nlohmann::ordered_json(title)), hlc));
}

} // namespace zavro
