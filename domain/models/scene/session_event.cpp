/*
 * Renders scenes and actions as text and gives uniform access to whichever of them a
 * `SessionEvent` holds. The free functions visit the variant with generic lambdas, so each
 * alternative must offer `startTime`, `end()`, `uuid` and `toString()`, with the same result
 * types.
 */
#include "domain/models/scene/session_event.h"

#include "core/json/bounded_json.h"
#include "domain/models/value_text.h"

#include <nlohmann/json.hpp>

namespace zavro {

std::string Scene::toString() const
{
    // Tags are turned into strings first, so the list is printed from their own text forms.
    std::vector<std::string> tagTexts;
    tagTexts.reserve(tags.size());
    for (const auto &tag : tags)
        tagTexts.push_back(tag.toString());
    return ValueText("Scene")
        .field("startTime", valueText(startTime))
        .field("uuid", uuid)
        .field("duration", valueText(duration))
        .field("tags", valueText(tagTexts))
        .field("ownerId", ownerId)
        .field("visibility", sceneVisibilityText(visibility))
        .field("rosterSlotIds", valueText(rosterSlotIds))
        .field("name", valueText(name))
        .field("favorite", valueText(favorite))
        .str();
}

std::string SessionAction::toString() const
{
    // Built by hand as "{a: …, b: …}": keys stand unquoted, values are dumped as JSON, and empty
    // metadata gives "{}".
    std::string metadataText = "{";
    bool first = true;
    for (const auto &[key, value] : metadata) {
        // The separator goes before each entry but the first, which avoids a trailing comma.
        if (!first)
            metadataText += ", ";
        metadataText += key + ": " + BoundedJson::dump(value.get());
        first = false;
    }
    metadataText += "}";
    return ValueText("SessionAction")
        .field("uuid", uuid)
        .field("startTime", valueText(startTime))
        .field("eventType", eventType)
        .field("periodRef", valueText(periodRef))
        .field("entityId", valueText(entityId))
        .field("metadata", metadataText)
        .field("schemaVersion", valueText(schemaVersion))
        .field("managedBy", valueText(managedBy))
        .field("managedSourceId", valueText(managedSourceId))
        .field("managedSourceHlc", valueText(managedSourceHlc))
        .field("name", valueText(name))
        .field("duration", valueText(duration()))
        .str();
}

std::chrono::system_clock::time_point sessionEventStart(const SessionEvent &event)
{
    return std::visit([](const auto &e) { return e.startTime; }, event);
}

std::chrono::system_clock::time_point sessionEventEnd(const SessionEvent &event)
{
    return std::visit([](const auto &e) { return e.end(); }, event);
}

const std::string &sessionEventUuid(const SessionEvent &event)
{
    // The explicit return type matters: without it the lambda would return a copy, and the
    // function a reference to a destroyed string. The result refers into `event` and is valid only
    // while that event lives and keeps its value.
    return std::visit([](const auto &e) -> const std::string & { return e.uuid; }, event);
}

std::string sessionEventText(const SessionEvent &event)
{
    return std::visit([](const auto &e) { return e.toString(); }, event);
}

} // namespace zavro
