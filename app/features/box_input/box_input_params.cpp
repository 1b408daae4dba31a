/*
 * Builds and edits the JSON values of an action's parameters, from the editor's starting values
 * through each toggle to the object that is sent. Per-team values nest one level deeper, from
 * parameter key to team id to a list of texts, and `teamParamSelection` is the tolerant reader of
 * that shape for the functions below it. Nothing is kept between calls: inputs are const and each
 * result is a fresh value.
 */
#include "app/features/box_input/box_input_params.h"

#include "core/json/json_members.h"

#include <algorithm>

namespace zavro {

namespace {

using Json = nlohmann::ordered_json;

bool contains(const std::vector<std::string> &list, const std::string &value)
{
    return std::find(list.begin(), list.end(), value) != list.end();
}

} // namespace

// Defaults go in first, so a stored value overwrites its default: default 5 and stored 8 give 8. A
// parameter with neither gets no key. `current` may be null.
Json initialBindingParams(const RecorderInputAction &action, const RecorderInputBinding *current)
{
    Json values = Json::object();
    for (const auto &param : action.params)
        if (param.hasDefault())
            values[param.key] = param.defaultValue;
    // Values bound to a different action are ignored, even where the two share a parameter key.
    if (current && current->actionId == action.id && current->params.is_object()) {
        for (const auto &param : action.params) {
            const auto found = current->params.find(param.key);
            if (found != current->params.end())
                values[param.key] = *found;
        }
    }
    return values;
}

std::optional<std::vector<RecorderInputActionEntityOptions>>
scopedParamEntities(const RecorderInputActionParam &param,
                    const std::optional<std::set<std::string>> &entityIds)
{
    if (!param.entities)
        return std::nullopt;
    if (!entityIds)
        return *param.entities;
    std::vector<RecorderInputActionEntityOptions> scoped;
    for (const auto &team : *param.entities)
        if (entityIds->contains(team.id))
            scoped.push_back(team);
    // With options for teams a and b, the scope {b, c} gives b alone, while {c} matches nothing
    // and gives both.
    if (scoped.empty())
        return *param.entities;
    return scoped;
}

std::vector<std::string> teamParamSelection(const Json &values, const std::string &key,
                                            const std::string &teamId)
{
    std::vector<std::string> selection;
    if (!values.is_object())
        return selection;
    const auto stored = values.find(key);
    if (stored == values.end() || !stored->is_object())
        return selection;
    const auto team = stored->find(teamId);
    if (team == stored->end() || !team->is_array())
        return selection;
    for (const auto &element : *team)
        selection.push_back(jsonTextForm(element));
    return selection;
}

Json toggledTeamParam(const RecorderInputActionParam &param,
                      const std::optional<std::set<std::string>> &entityIds, const Json &values,
                      const std::string &teamId, const std::string &value, bool selected)
{
    const auto teams = scopedParamEntities(param, entityIds);
    Json next = Json::object();
    if (!teams)
        return next;
    for (const auto &team : *teams) {
        auto selection = teamParamSelection(values, param.key, team.id);
        if (team.id == teamId) {
            if (selected && !contains(selection, value))
                selection.push_back(value);
            if (!selected)
                std::erase(selection, value);
            // In the order of the team's options.
            std::vector<std::string> ordered;
            // Walking the options, not the selection, sets the order and drops stored values that
            // are no longer offered: options x, y, z with z stored give x, z after ticking x.
            // Other teams' selections are copied as they are.
            for (const auto &option : team.values)
                if (contains(selection, option))
                    ordered.push_back(option);
            selection = std::move(ordered);
        }
        if (!selection.empty())
            next[team.id] = selection;
    }
    return next;
}

// `stored` is this parameter's own value, where `toggledTeamParam` takes the whole values object.
// A single stored text counts as a one-item list; anything else that is not an array counts as no
// selection.
Json toggledMultiParam(const RecorderInputActionParam &param, const Json &stored,
                       const std::string &value, bool selected)
{
    std::vector<std::string> current;
    if (stored.is_array())
        for (const auto &element : stored)
            current.push_back(jsonTextForm(element));
    else if (stored.is_string())
        current.push_back(stored.get<std::string>());
    if (selected && !contains(current, value))
        current.push_back(value);
    if (!selected)
        std::erase(current, value);
    // A parameter without options gives an empty array, whatever was stored.
    Json list = Json::array();
    for (const auto &option : param.values.value_or(std::vector<std::string>{}))
        if (contains(current, option))
            list.push_back(option);
    return list;
}

Json sanitizedParamValues(const RecorderInputAction &action, const Json &values,
                          const std::optional<std::set<std::string>> &entityIds)
{
    Json clean = values.is_object() ? values : Json::object();
    for (const auto &param : action.params) {
        const auto teams = scopedParamEntities(param, entityIds);
        const auto stored = clean.find(param.key);
        // Values without team options, or not stored as an object, pass through unchanged.
        if (!teams || stored == clean.end() || !stored->is_object())
            continue;
        // Collected apart from `clean`, because `teamParamSelection` still reads the old value
        // there until the assignment below. With no selection left, the key stays and holds an
        // empty object.
        Json perTeam = Json::object();
        for (const auto &team : *teams) {
            const auto selection = teamParamSelection(clean, param.key, team.id);
            if (!selection.empty())
                perTeam[team.id] = selection;
        }
        clean[param.key] = perTeam;
    }
    return clean;
}

} // namespace zavro
