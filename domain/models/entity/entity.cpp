/*
 * Writes teams and their session kinds as log text and builds the entities that do not come from a
 * full document. The fixed keys "game", "training" and "analysis" tie it together: one helper
 * fills the config map under them for both label languages, and the key listing looks for the same
 * three first. A key changed in one place must change in the other.
 */
#include "domain/models/entity/entity.h"

#include "domain/features/entity_hub/entity_visibility_record.h"
#include "domain/models/value_text.h"

#include <algorithm>
#include <cstdio>

namespace zavro {

namespace {

using namespace std::chrono_literals;

// Eight padded hex digits keep the alpha byte visible even when it is 0: 0x001565c0 prints as
// "0x001565c0". That is ten characters plus the NUL, which fits the buffer.
std::string colorText(std::uint32_t color)
{
    char buffer[16];
    std::snprintf(buffer, sizeof buffer, "0x%08x", color);
    return buffer;
}

std::string secondsText(std::chrono::seconds duration)
{
    return valueText(std::chrono::milliseconds(duration));
}

// Colours and filter flags are shared; the callers choose only the display names. The default
// images stay empty.
std::map<std::string, EntitySceneContainerConfig>
sceneContainerConfigs(const char *games, const char *trainings, const char *analyses)
{
    return {
        {"game", {0xff1565c0u, {}, true, games}},
        {"training", {0xff2e7d32u, {}, true, trainings}},
        {"analysis", {0xffef6c00u, {}, true, analyses}},
    };
}

} // namespace

std::string EntitySceneContainerConfig::toString() const
{
    // The text starts as a lone brace, so a size above 1 means an entry has been written and a
    // comma is due. `Entity::toString` uses the same test for its lists.
    std::string images = "{";
    for (const auto &[key, value] : defaultImages)
        images += (images.size() > 1 ? ", " : "") + key + ": " + value;
    images += "}";
    return ValueText("EntitySceneContainerConfig")
        .field("color", colorText(color))
        .field("defaultImages", images)
        .field("canFilter", valueText(canFilter))
        .field("displayName", displayName)
        .str();
}

std::string Entity::toString() const
{
    std::string configs = "{";
    for (const auto &[key, config] : sceneContainerTypeConfigs)
        configs += (configs.size() > 1 ? ", " : "") + key + ": " + config.toString();
    configs += "}";
    std::string categories = "[";
    for (const auto &category : predefinedTagCategories)
        categories += (categories.size() > 1 ? ", " : "") + category.toString();
    categories += "]";
    std::string tags = "[";
    for (const auto &tag : predefinedTags)
        tags += (tags.size() > 1 ? ", " : "") + tag.toString();
    tags += "]";
    // Event configs appear only as a count, such as "[0 items]", while the other lists are written
    // out in full.
    return ValueText("Entity")
        .field("id", id)
        .field("organization", organization)
        .field("name", name)
        .field("sceneContainerTypeConfigs", configs)
        .field("eventConfigs", "[" + std::to_string(eventConfigs.size()) + " items]")
        .field("timeBeforeSessionStart", secondsText(timeBeforeSessionStart))
        .field("timeAfterSessionStart", secondsText(timeAfterSessionStart))
        .field("predefinedTagCategories", categories)
        .field("predefinedTags", tags)
        .field("sportSlug", valueText(sportSlug))
        .str();
}

// The second loop adds what the first did not take, in the map's key order. Keys "analysis",
// "camp" and "game" come out as "game", "analysis", "camp".
std::vector<std::string> Entity::sceneContainerTypeKeys() const
{
    std::vector<std::string> keys;
    for (const char *known : {"game", "training", "analysis"})
        if (sceneContainerTypeConfigs.contains(known))
            keys.emplace_back(known);
    for (const auto &entry : sceneContainerTypeConfigs)
        if (std::find(keys.begin(), keys.end(), entry.first) == keys.end())
            keys.push_back(entry.first);
    return keys;
}

Entity Entity::stubFromVisibility(const EntityVisibilityRecord &record)
{
    // The stub has no session kinds, so `sceneContainerTypeKeys` returns an empty list for it.
    Entity entity;
    entity.id = record.entityId;
    entity.name = record.displayNameCache;
    return entity;
}

Entity Entity::boxTeam(std::string id, std::string name)
{
    Entity entity;
    entity.id = std::move(id);
    entity.name = std::move(name);
    entity.sceneContainerTypeConfigs = boxSceneContainerConfigs();
    entity.timeBeforeSessionStart = 900s;
    entity.timeAfterSessionStart = 7200s;
    return entity;
}

std::map<std::string, EntitySceneContainerConfig> documentSceneContainerConfigs()
{
    return sceneContainerConfigs("Matches", "Trainings", "Analyses");
}

std::map<std::string, EntitySceneContainerConfig> boxSceneContainerConfigs()
{
    return sceneContainerConfigs("Spiele", "Trainings", "Analysen");
}

} // namespace zavro
